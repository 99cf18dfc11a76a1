// koru-pack --splash: an image file of any content, told PNG, BMP or JPEG by its first bytes and
// checked whole (PNG chunks and their data inflated by zlib, JPEG segments, bitmap headers).
#include "fuzz_input.h"
#include "splash/splash_image.h"

using namespace koru::pack;
using koru::kLargestSplashFile;
using koru::kLargestSplashSide;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, data + size);
  SplashImage image;
  std::string error;
  if (!checkSplashImage(file, image, error)) {
    KORU_FUZZ_CHECK(!error.empty());
    return 0;
  }
  // An accepted image is within the limits, and of the format its first bytes say.
  KORU_FUZZ_CHECK(size > 0 && size <= kLargestSplashFile);
  KORU_FUZZ_CHECK(image.width >= 1 && image.width <= kLargestSplashSide);
  KORU_FUZZ_CHECK(image.height >= 1 && image.height <= kLargestSplashSide);
  const uint8_t first = file[0];
  KORU_FUZZ_CHECK((image.format == SplashFormat::png) == (first == 0x89));
  KORU_FUZZ_CHECK((image.format == SplashFormat::jpeg) == (first == 0xFF));
  KORU_FUZZ_CHECK((image.format == SplashFormat::bmp) == (first == 'B'));
  return 0;
}
