// koru-pack --icon: an .ico file of any content, read, made into the icon resources of a table
// and written as a resource section that reads back.
#include <algorithm>

#include "fuzz_input.h"
#include "icon/icon_file.h"
#include "pe/resources.h"

using namespace koru;
using namespace koru::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, data + size);
  std::vector<IconImage> images;
  std::string error;
  if (!readIconFile(file, images, error)) {
    KORU_FUZZ_CHECK(!error.empty());
    return 0;
  }
  KORU_FUZZ_CHECK(!images.empty());
  // Each image is a run of the file's own bytes; several directory entries may name the same run.
  for (const IconImage& image : images) {
    KORU_FUZZ_CHECK(!image.data.empty());
    KORU_FUZZ_CHECK(std::search(file.begin(), file.end(), image.data.begin(), image.data.end()) !=
                    file.end());
  }

  ResourceTable table;
  putIcons(table, images, kEnglishUnitedStates);
  ResourceTable again;
  KORU_FUZZ_CHECK(again.read(table.write(0x3000), 0x3000, error));
  KORU_FUZZ_CHECK(again.entries().size() == table.entries().size());
  return 0;
}
