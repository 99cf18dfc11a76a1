// koru-pack's reading of the jar's manifest: the file as a jar whose entries are found and read
// (stored or inflated by zlib), and the file as manifest text.
#include <string>

#include "fuzz_input.h"
#include "jar/jar_manifest.h"

using namespace koru::pack;

namespace {

// An attribute value is one logical line with no blanks around it.
void checkValue(const JarManifest& manifest, const char* name) {
  std::string value;
  if (!manifest.attribute(name, value)) {
    KORU_FUZZ_CHECK(value.empty());
    return;
  }
  KORU_FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
  KORU_FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, data + size);
  JarManifest manifest;
  manifest.parse(std::string_view(reinterpret_cast<const char*>(data), size));
  checkValue(manifest, "Main-Class");
  checkValue(manifest, "Add-Opens");

  ZipArchive archive(file);
  std::string error;
  if (!archive.read(error)) {
    KORU_FUZZ_CHECK(!error.empty());
    return 0;
  }
  constexpr uint64_t kLongest = 1 << 16;
  for (const ZipEntry& entry : archive.entries()) {
    Bytes content;
    std::string why;
    bool read = archive.readEntry(entry, kLongest, content, why);
    // Read: the size the directory states, within the limit; refused: a reason and nothing.
    KORU_FUZZ_CHECK(read ? content.size() == entry.size && content.size() <= kLongest : !why.empty() && content.empty());
  }
  bool found = false;
  if (readJarManifest(archive, manifest, found, error)) checkValue(manifest, "Main-Class");
  return 0;
}
