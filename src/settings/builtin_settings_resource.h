#pragma once
// Where a packaged launcher carries its built-in settings text: the packer writes it, the
// launcher reads it from its own image.
//
// The entry is an RCDATA resource (type 10) with the integer name 1 and the neutral language
// (0). Its data is the settings text as UTF-16LE code units with CRLF line ends, without a
// byte-order mark and without a terminating zero; its size in bytes is therefore even.

#include <cstdint>

namespace koru {

constexpr std::uint16_t kBuiltInSettingsResourceType = 10;  // RT_RCDATA
constexpr std::uint16_t kBuiltInSettingsResourceId = 1;
constexpr std::uint16_t kBuiltInSettingsResourceLanguage = 0;

}  // namespace koru
