/*
 * Decides whether a splash image's bytes and decoded size fit the limits of splash_resource.h, and
 * places the splash window on a work area. The image is accepted by its leading signature bytes
 * alone. placeSplash first scales the image by dpi/96, then shrinks it to fit the area while
 * keeping its proportions, then centres it.
 */
#include "ui/splash_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace koru {

namespace {

bool hasSignature(const uint8_t* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

// Adds 48 before dividing by 96 to round to the nearest pixel: 101 pixels at 144 DPI give (14544 +
// 48) / 96 = 152. The clamp keeps a side of 0 at 1 and stops a huge product from overflowing
// int32.
int32_t scaled(uint32_t pixels, uint32_t dpi) {
  uint64_t value = (static_cast<uint64_t>(pixels) * dpi + 48) / 96;
  return static_cast<int32_t>(std::clamp<uint64_t>(value, 1, INT32_MAX));
}

}  // namespace

bool splashImageAccepted(const uint8_t* data, size_t size) {
  if (data == nullptr || size > kLargestSplashFile) return false;
  return hasSignature(data, size, "\x89PNG\r\n\x1a\n", 8) || hasSignature(data, size, "BM", 2) ||
         hasSignature(data, size, "\xff\xd8\xff", 3);
}

bool splashSizeAccepted(uint32_t width, uint32_t height) {
  return width >= 1 && height >= 1 && width <= kLargestSplashSide && height <= kLargestSplashSide;
}

SplashRect placeSplash(const SplashRect& area, uint32_t imageWidth, uint32_t imageHeight, uint32_t dpi) {
  if (dpi == 0) dpi = 96;
  SplashRect place;
  place.width = scaled(imageWidth, dpi);
  place.height = scaled(imageHeight, dpi);
  // A zero or negative work area counts as 1 pixel, so the ratio and centring arithmetic always
  // has a positive side.
  int64_t areaWidth = std::max(area.width, 1);
  int64_t areaHeight = std::max(area.height, 1);
  // The side that overshoots the most is cut to the area; the other follows its proportion.
  if (place.width > areaWidth || place.height > areaHeight) {
    // Compares the two aspect ratios by cross-multiplying in 64 bits, so there is no division and
    // no overflow. For 2000x400 in 1000x800, 1,600,000 >= 400,000, so the width is cut to 1000 and
    // the height becomes 200.
    if (place.width * areaHeight >= place.height * areaWidth) {
      place.height = static_cast<int32_t>(std::max<int64_t>(place.height * areaWidth / place.width, 1));
      place.width = static_cast<int32_t>(areaWidth);
    } else {
      place.width = static_cast<int32_t>(std::max<int64_t>(place.width * areaHeight / place.height, 1));
      place.height = static_cast<int32_t>(areaHeight);
    }
  }
  // Integer halving puts an odd leftover pixel on the right and bottom: 91 / 2 = 45.
  place.left = area.left + static_cast<int32_t>((areaWidth - place.width) / 2);
  place.top = area.top + static_cast<int32_t>((areaHeight - place.height) / 2);
  return place;
}

}  // namespace koru
