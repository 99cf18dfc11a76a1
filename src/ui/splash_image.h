// What the splash screen accepts and where it goes: the limits of a splash image and the
// window's place on a monitor. Portable, so that the native tests reach it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/splash_resource.h"

namespace koru {

/// Whether the bytes may be a splash image: at most kLargestSplashFile, and starting with the
/// signature of a PNG, BMP or JPEG file (the name of the file it came from does not count).
bool splashImageAccepted(const uint8_t* data, size_t size);

/// Whether a decoded image of that many pixels may be shown: 1 to kLargestSplashSide each way.
bool splashSizeAccepted(uint32_t width, uint32_t height);

/// A rectangle on the virtual screen, in the monitor's own pixels.
struct SplashRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

/// The splash window for an image of `imageWidth` x `imageHeight` pixels on a monitor whose
/// work area is `area` and whose DPI is `dpi`: the image's pixels count as 96-DPI pixels, so it
/// is scaled by dpi/96 (rounded; a dpi of 0 counts as 96), then shrunk to fit the work area,
/// keeping its proportions (never below 1 pixel), and centred on the work area.
SplashRect placeSplash(const SplashRect& area, uint32_t imageWidth, uint32_t imageHeight, uint32_t dpi);

}  // namespace koru
