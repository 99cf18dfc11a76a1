// A text as a test's failure message shows it.
#pragma once

#include <cstdio>
#include <string>

#include "support/text.h"

namespace koru {

/// Printable ASCII as it is, other units escaped as \uXXXX, long texts abbreviated, followed by
/// the length in units.
inline std::string printable(TextView text) {
  std::string out;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      out.push_back(static_cast<char>(unit));
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
      out += escaped;
    }
  }
  if (out.size() > 80) out = out.substr(0, 40) + "..." + out.substr(out.size() - 20);
  return out + " (" + std::to_string(text.size()) + " units)";
}

}  // namespace koru
