#pragma once
// Where a packaged launcher carries its splash image: the packer writes it, the launcher shows
// it while the JVM starts.
//
// The entry is an RCDATA resource (type 10) with the integer name 2 and the neutral language
// (0). Its data is the image file as it was given (PNG, BMP or JPEG), unchanged.

#include <cstdint>

namespace koru {

constexpr std::uint16_t kSplashResourceType = 10;  // RT_RCDATA
constexpr std::uint16_t kSplashResourceId = 2;
constexpr std::uint16_t kSplashResourceLanguage = 0;

}  // namespace koru
