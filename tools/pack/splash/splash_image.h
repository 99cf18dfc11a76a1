// Splash images: the image a packaged launcher shows while the JVM starts. Its format is told by
// its first bytes (PNG, BMP or JPEG, whatever the file's name), and the file is checked to be
// whole and within the limits before it goes into the executable unchanged.
#pragma once

#include <string>

#include "bytes.h"
#include "ui/splash_resource.h"

namespace koru::pack {

enum class SplashFormat { png, bmp, jpeg };

/// What the check found out about an image.
struct SplashImage {
  SplashFormat format = SplashFormat::png;
  uint32_t width = 0, height = 0;
};

/// Whether a file of `size` bytes may be a splash image (not empty, at most kLargestSplashFile);
/// else says why in `error`, worded to follow the file's name.
bool checkSplashFileSize(uint64_t size, std::string& error);

/// Checks that `file` is a whole PNG, BMP or JPEG image of at least 1 x 1 and at most
/// kLargestSplashSide x kLargestSplashSide pixels, in a file of at most kLargestSplashFile bytes:
///  - PNG: the signature, IHDR first (dimensions, a bit depth allowed for its colour type), the
///    palette an indexed image needs, every chunk's CRC, no critical chunk a decoder does not know,
///    the IDAT data inflating to exactly the scanlines the header implies (a known filter type
///    at the start of each), and IEND;
///  - JPEG: SOI, the segments' lengths walking through a baseline or progressive frame header
///    (SOF0, SOF1 or SOF2, with the dimensions) to the scans and on to EOI;
///  - BMP: the file header, an info header of a known size with its dimensions, bit depth and
///    compression, and the palette and pixel data lying within the file.
/// On failure, says why in `error`, worded to follow the file's name ("is not a PNG, ...").
bool checkSplashImage(const Bytes& file, SplashImage& image, std::string& error);

}  // namespace koru::pack
