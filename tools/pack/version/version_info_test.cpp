/*
 * Checks two things. The parser must take exactly four 16-bit decimal parts and refuse everything
 * else. A built version resource must also read back, through a small recursive node reader, as
 * fixed file information, the chosen strings under 040904B0, and a matching translation. The
 * reader works out sizes independently of the writer, so layout slips in either one show up here.
 */
#include "version/version_info.h"

#include <gtest/gtest.h>

#include <map>

namespace koru::pack {
namespace {

TEST(FourPartVersion, TakesFourNumbersOfSixteenBitsAndNothingElse) {
  struct Case { const char* text; bool ok; FourPartVersion parts; };
  const Case cases[] = {
      {"1.2.3.4", true, {1, 2, 3, 4}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"65535.65535.65535.65535", true, {65535, 65535, 65535, 65535}},
      {"01.002.0003.4", true, {1, 2, 3, 4}},
      {"65536.0.0.0", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {"1..3.4", false, {}},
      {"1.2.3.", false, {}},
      {"-1.2.3.4", false, {}},
      {"1.2.3.4 ", false, {}},
      {"1.2.3.x", false, {}},
      {"99999999999.0.0.0", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Parts are preset to nines so that a success which never writes the output still fails the
    // comparison; rejected inputs are not checked for what they leave behind.
    FourPartVersion parts{9, 9, 9, 9};
    EXPECT_EQ(parseFourPartVersion(c.text, parts), c.ok);
    if (c.ok) {
      EXPECT_EQ(parts, c.parts);
    }
  }
}

// A reader of the version tree, written the other way round from the writer: each node's
// length covers its children, which start at 4-byte boundaries.
struct VersionNode {
  std::u16string key;
  uint16_t type = 0;
  Bytes value;
  std::vector<VersionNode> children;
};

// Each node is a header (total length, value length, type) followed by a null-terminated UTF-16
// key, the value and the children; it returns the end given by the length field, not the position
// reached, so a wrong length shows up in the caller's checks.
size_t readNode(const Bytes& data, size_t at, VersionNode& node) {
  EXPECT_EQ(at % 4, 0u);
  uint16_t length = read16(data, at), valueLength = read16(data, at + 2);
  node.type = read16(data, at + 4);
  size_t p = at + 6;
  while (read16(data, p) != 0) {
    node.key.push_back(read16(data, p));
    p += 2;
  }
  // This skips the key's terminator and then pads: for "VS_VERSION_INFO", 6 + 30 + 2 = 38, which
  // aligns up to 40.
  p = static_cast<size_t>(alignUp(p + 2, 4));
  // A text node (type 1) counts its value in 16-bit units, so the byte count is doubled.
  size_t valueBytes = node.type == 1 ? valueLength * 2u : valueLength;
  node.value.assign(data.begin() + p, data.begin() + p + valueBytes);
  p = static_cast<size_t>(alignUp(p + valueBytes, 4));
  while (p < at + length) {
    VersionNode child;
    // The padding between siblings is not part of a child's length, so it is aligned here.
    p = static_cast<size_t>(alignUp(readNode(data, p, child), 4));
    node.children.push_back(child);
  }
  return at + length;
}

std::u16string textValue(const Bytes& value) {
  std::u16string text;
  for (size_t i = 0; i + 1 < value.size(); i += 2) text.push_back(read16(value, i));
  // String values are stored with their terminator, which is dropped after checking.
  EXPECT_EQ(text.back(), u'\0');
  text.pop_back();
  return text;
}

TEST(VersionResource, HoldsFixedInfoStringsAndTranslation) {
  VersionDetails details;
  details.fileVersion = {1, 2, 3, 4};
  details.productVersion = {5, 6, 7, 8};
  details.fileVersionText = u"1.2.3.4";
  details.productVersionText = u"5.6.7.8";
  details.companyName = u"Ex\u00e4mple Co";
  details.productName = u"App";
  details.originalFilename = u"App.exe";
  Bytes data = makeVersionResource(details);

  VersionNode root;
  // The root's length must span the whole resource.
  EXPECT_EQ(readNode(data, 0, root), data.size());
  EXPECT_EQ(root.key, u"VS_VERSION_INFO");
  ASSERT_EQ(root.value.size(), 52u);
  EXPECT_EQ(read32(root.value, 0), 0xFEEF04BDu);
  // Each version is split into two 32-bit words, high part first: 1.2 gives 0x00010002.
  EXPECT_EQ(read32(root.value, 8), 0x00010002u);
  EXPECT_EQ(read32(root.value, 12), 0x00030004u);
  EXPECT_EQ(read32(root.value, 16), 0x00050006u);
  EXPECT_EQ(read32(root.value, 20), 0x00070008u);
  EXPECT_EQ(read32(root.value, 36), 1u);  // an application
  ASSERT_EQ(root.children.size(), 2u);

  const VersionNode& stringFileInfo = root.children[0];
  EXPECT_EQ(stringFileInfo.key, u"StringFileInfo");
  ASSERT_EQ(stringFileInfo.children.size(), 1u);
  EXPECT_EQ(stringFileInfo.children[0].key, u"040904B0");
  std::map<std::u16string, std::u16string> strings;
  for (const VersionNode& s : stringFileInfo.children[0].children) strings[s.key] = textValue(s.value);
  std::map<std::u16string, std::u16string> expected = {
      {u"CompanyName", u"Ex\u00e4mple Co"}, {u"FileVersion", u"1.2.3.4"}, {u"OriginalFilename", u"App.exe"},
      {u"ProductName", u"App"}, {u"ProductVersion", u"5.6.7.8"}};
  EXPECT_EQ(strings, expected);  // empty details leave their strings out

  const VersionNode& varFileInfo = root.children[1];
  EXPECT_EQ(varFileInfo.key, u"VarFileInfo");
  ASSERT_EQ(varFileInfo.children.size(), 1u);
  EXPECT_EQ(varFileInfo.children[0].key, u"Translation");
  // This is language 0x0409 and code page 0x04B0, little-endian, which is the same pair that names
  // the string table.
  EXPECT_EQ(varFileInfo.children[0].value, (Bytes{0x09, 0x04, 0xB0, 0x04}));
}

}  // namespace
}  // namespace koru::pack
