/*
 * Tests readIconFile and putIcons on icon files built in memory. bitmapImage and pngImage make the
 * image payloads, and iconFile wraps them in a 6-byte header and one 16-byte directory entry per
 * image. The tests check the images read back, the resources written for them, and the error for
 * each kind of malformed input.
 */
#include "icon/icon_file.h"

#include <gtest/gtest.h>

namespace koru::pack {
namespace {

// A bitmap image: its 40-byte header (planes 1, 32 bits) and some pixel bytes.
Bytes bitmapImage(uint32_t size) {
  Bytes data(40, 0);
  write32(data, 0, 40);
  write32(data, 4, size);
  // Twice the size, because an icon's bitmap header counts both masks in its height: 16 px writes
  // 32.
  write32(data, 8, size * 2);
  write16(data, 12, 1);
  write16(data, 14, 32);
  // Adds 4 bytes per pixel for 32-bit colour and 4 bytes per row for the mask. For 16 px that is
  // 40 + 1024 + 64 = 1128 bytes.
  data.resize(40 + size * size * 4 + size * 4, 0x55);
  return data;
}

// A PNG file's signature and header chunk, enough for the icon directory.
Bytes pngImage(uint32_t width, uint32_t height) {
  // The signature, then the header chunk's length (13) and type. Width and height follow
  // big-endian.
  Bytes data = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(v >> shift));
  }
  // The last five bytes of the 13-byte header, then four bytes in the CRC's place. The reader here
  // needs only the dimensions.
  data.insert(data.end(), {8, 6, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF});
  return data;
}

// The directory entry fields the tests vary, with the payload. Colour count and the reserved byte
// are always written as zero.
struct FileImage { uint8_t width, height; uint16_t planes, bitCount; Bytes data; };

Bytes iconFile(const std::vector<FileImage>& images) {
  Bytes file;
  // Reserved 0 and type 1. The cursor case below writes 2 here to be refused.
  append16(file, 0);
  append16(file, 1);
  append16(file, static_cast<uint16_t>(images.size()));
  // Payloads start after the header and all entries: three images put the first at 6 + 48 = 54.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const FileImage& image : images) {
    file.push_back(image.width);
    file.push_back(image.height);
    file.push_back(0);
    file.push_back(0);
    append16(file, image.planes);
    append16(file, image.bitCount);
    append32(file, static_cast<uint32_t>(image.data.size()));
    append32(file, offset);
    // The offset advances by each size, so the payloads sit back to back in entry order, as the
    // second loop writes them.
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const FileImage& image : images) file.insert(file.end(), image.data.begin(), image.data.end());
  return file;
}

TEST(IconFile, ReadsBitmapAndPngImagesAndMakesTheGroup) {
  // The 16 px entry leaves planes and bit count to the bitmap; the 256 px PNG writes 0 for 256.
  Bytes file = iconFile({{16, 16, 0, 0, bitmapImage(16)}, {32, 32, 1, 32, bitmapImage(32)},
                         {0, 0, 0, 0, pngImage(256, 256)}});
  std::vector<IconImage> images;
  std::string error;
  ASSERT_TRUE(readIconFile(file, images, error)) << error;
  ASSERT_EQ(images.size(), 3u);
  // The entry gave planes and bit count 0; they come back as 1 and 32, the bitmap header's values.
  EXPECT_EQ(images[0].planes, 1);
  EXPECT_EQ(images[0].bitCount, 32);
  EXPECT_EQ(images[0].data, bitmapImage(16));
  EXPECT_EQ(images[2].width, 0);
  EXPECT_EQ(images[2].height, 0);
  // The PNG entry's bit count of 0 comes back as 32.
  EXPECT_EQ(images[2].bitCount, 32);
  EXPECT_EQ(images[2].data, pngImage(256, 256));

  ResourceTable table;
  // Icon 7 is there before putIcons and must be gone after it. The manifest must survive.
  table.put(Resource{ResourceId::id(kIconType), ResourceId::id(7), 1033, 0, Bytes(4, 1)});  // replaced
  table.put(Resource{ResourceId::id(kManifestType), ResourceId::id(1), 1033, 0, Bytes(4, 2)});
  putIcons(table, images, 1033);
  // The manifest, icons 1 to 3 and one group make five entries.
  ASSERT_EQ(table.entries().size(), 5u);
  EXPECT_EQ(table.find(kIconType, 7), nullptr);
  ASSERT_NE(table.find(kManifestType, 1), nullptr);
  for (uint16_t id = 1; id <= 3; ++id) {
    ASSERT_NE(table.find(kIconType, id), nullptr);
    EXPECT_EQ(table.find(kIconType, id)->data, images[id - 1].data);
  }
  const Resource* group = table.find(kIconGroupType, 1);
  ASSERT_NE(group, nullptr);
  const Bytes& g = group->data;
  // A 6-byte header plus one 14-byte entry per image: 6 + 42 = 48.
  ASSERT_EQ(g.size(), 6u + 3 * 14);
  EXPECT_EQ(read16(g, 2), 1);
  EXPECT_EQ(read16(g, 4), 3);
  for (size_t i = 0; i < 3; ++i) {
    size_t at = 6 + i * 14;
    SCOPED_TRACE(i);
    EXPECT_EQ(g[at], images[i].width);
    EXPECT_EQ(read16(g, at + 4), images[i].planes);
    EXPECT_EQ(read16(g, at + 6), images[i].bitCount);
    EXPECT_EQ(read32(g, at + 8), images[i].data.size());
    // Each group entry ends in the icon's resource id, 1 to n in image order, where the file's
    // entry had an offset.
    EXPECT_EQ(read16(g, at + 12), i + 1);
  }
}

TEST(IconFile, RejectsWhatIsNoIconFile) {
  Bytes good = iconFile({{16, 16, 1, 32, bitmapImage(16)}});
  Bytes cursor = good;
  write16(cursor, 2, 2);
  Bytes outside = good;
  // Image 1's entry starts at 6, and its offset field is 12 bytes in; it now points at the file's
  // end.
  write32(outside, 6 + 12, static_cast<uint32_t>(good.size()));
  Bytes emptyImage = good;
  // Size zero is reported with the same message as an image outside the file.
  write32(emptyImage, 6 + 8, 0);
  Bytes bigPng = pngImage(512, 512);
  Bytes brokenPng = pngImage(16, 16);
  // Byte 12 is the chunk type's first letter, so the header chunk is no longer recognised.
  brokenPng[12] = 'X';
  struct Case { const char* what; Bytes file; const char* message; };
  const Case cases[] = {
      {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, "is not an icon file"},
      {"cursor", cursor, "is not an icon file"},
      {"no images", iconFile({}), "without images"},
      {"directory cut", Bytes(good.begin(), good.begin() + 12), "directory ends early"},
      {"image outside", outside, "image 1 lies outside"},
      {"empty image", emptyImage, "image 1 lies outside"},
      {"neither bitmap nor PNG", iconFile({{16, 16, 1, 32, Bytes(64, 0x11)}}), "neither a bitmap nor PNG"},
      {"PNG above 256", iconFile({{0, 0, 1, 32, bigPng}}), "larger than 256"},
      {"damaged PNG", iconFile({{16, 16, 1, 32, brokenPng}}), "damaged PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<IconImage> images;
    std::string error;
    EXPECT_FALSE(readIconFile(c.file, images, error));
    // Only a fragment of each message is matched, so rewording the rest does not break the test.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace koru::pack
