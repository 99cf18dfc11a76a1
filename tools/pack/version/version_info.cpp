#include "version/version_info.h"

namespace koru::pack {

namespace {

constexpr uint16_t kBinary = 0;
constexpr uint16_t kText = 1;

// One node of the version tree: length, value length, type, key, padding, value, padding,
// children. The length is patched in once the node is complete. For text values the value
// length counts UTF-16 units, the terminating zero included; for binary values, bytes.
class Node {
 public:
  Node(Bytes& out, std::u16string_view key, uint16_t valueLength, uint16_t type) : out_(out), start_(out.size()) {
    padTo(out_, 4);
    start_ = out_.size();
    append16(out_, 0);
    append16(out_, valueLength);
    append16(out_, type);
    appendUnits(out_, key);
    append16(out_, 0);
    padTo(out_, 4);
  }
  ~Node() { write16(out_, start_, static_cast<uint16_t>(out_.size() - start_)); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

 private:
  Bytes& out_;
  size_t start_;
};

uint32_t high(const FourPartVersion& v) { return static_cast<uint32_t>(v[0]) << 16 | v[1]; }
uint32_t low(const FourPartVersion& v) { return static_cast<uint32_t>(v[2]) << 16 | v[3]; }

}  // namespace

bool parseFourPartVersion(std::string_view text, FourPartVersion& out) {
  FourPartVersion parts{};
  size_t part = 0, digits = 0;
  uint32_t value = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0 || part == 4) return false;
      parts[part++] = static_cast<uint16_t>(value);
      value = 0;
      digits = 0;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (value > 65535) return false;
    ++digits;
  }
  if (part != 4) return false;
  out = parts;
  return true;
}

Bytes makeVersionResource(const VersionDetails& details) {
  Bytes out;
  {
    Node root(out, u"VS_VERSION_INFO", 52, kBinary);
    append32(out, 0xFEEF04BD);  // signature
    append32(out, 0x00010000);  // structure version 1.0
    append32(out, high(details.fileVersion));
    append32(out, low(details.fileVersion));
    append32(out, high(details.productVersion));
    append32(out, low(details.productVersion));
    append32(out, 0x3F);        // file flags mask
    append32(out, 0);           // file flags
    append32(out, 0x00040004);  // VOS_NT_WINDOWS32
    append32(out, 1);           // VFT_APP
    append32(out, 0);           // subtype
    append32(out, 0);           // date, high
    append32(out, 0);           // date, low
    {
      Node stringFileInfo(out, u"StringFileInfo", 0, kText);
      Node table(out, u"040904B0", 0, kText);
      const std::pair<std::u16string_view, const std::u16string*> strings[] = {
          {u"CompanyName", &details.companyName},       {u"FileDescription", &details.fileDescription},
          {u"FileVersion", &details.fileVersionText},   {u"LegalCopyright", &details.legalCopyright},
          {u"OriginalFilename", &details.originalFilename}, {u"ProductName", &details.productName},
          {u"ProductVersion", &details.productVersionText},
      };
      for (const auto& [key, value] : strings) {
        if (value->empty()) continue;
        Node string(out, key, static_cast<uint16_t>(value->size() + 1), kText);
        appendUnits(out, *value);
        append16(out, 0);
      }
    }
    {
      Node varFileInfo(out, u"VarFileInfo", 0, kText);
      Node translation(out, u"Translation", 4, kBinary);
      append16(out, 0x0409);  // English (United States)
      append16(out, 0x04B0);  // Unicode (1200)
    }
  }
  return out;
}

}  // namespace koru::pack
