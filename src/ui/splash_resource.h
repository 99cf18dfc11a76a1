#pragma once
// Where a packaged launcher carries its splash image: the packer writes it, the launcher shows
// it while the JVM starts.
//
// The entry is an RCDATA resource (type 10) with the integer name 2 and the neutral language
// (0). Its data is the image file as it was given (PNG, BMP or JPEG), unchanged.

#include <cstddef>
#include <cstdint>

namespace koru {

constexpr std::uint16_t kSplashResourceType = 10;  // RT_RCDATA
constexpr std::uint16_t kSplashResourceId = 2;
constexpr std::uint16_t kSplashResourceLanguage = 0;

/// The largest splash image file, and the most pixels it may have across and down: the packer
/// refuses a larger image, the launcher ignores one.
constexpr std::size_t kLargestSplashFile = 8u * 1024 * 1024;
constexpr std::uint32_t kLargestSplashSide = 2048;

}  // namespace koru
