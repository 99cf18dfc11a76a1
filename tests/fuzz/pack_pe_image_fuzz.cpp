// koru-pack reads the launcher image it carries; a damaged or foreign image must be refused,
// and an accepted one rebuilt into an image that reads back with the same resources.
#include "fuzz_input.h"
#include "pe/pe_image.h"

using namespace koru::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PeImage image;
  std::string error;
  if (!image.read(Bytes(data, data + size), error)) {
    KORU_FUZZ_CHECK(!error.empty());
    return 0;
  }
  Bytes trailer = {'P', 'K', 5, 6};
  Bytes written = image.write(trailer);
  KORU_FUZZ_CHECK(written.size() >= trailer.size());
  PeImage again;
  Bytes rebuilt(written.begin(), written.end() - static_cast<std::ptrdiff_t>(trailer.size()));
  KORU_FUZZ_CHECK(again.read(rebuilt, error));
  KORU_FUZZ_CHECK(again.subsystem() == image.subsystem());
  KORU_FUZZ_CHECK(again.resources().entries().size() == image.resources().entries().size());
  return 0;
}
