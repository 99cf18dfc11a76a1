// The version resource (VS_VERSIONINFO): fixed file information, one string table for
// English (United States) in Unicode (040904B0), and the matching translation.
#pragma once

#include <array>
#include <string>

#include "bytes.h"

namespace koru::pack {

using FourPartVersion = std::array<uint16_t, 4>;

/// Reads "a.b.c.d": exactly four decimal numbers of 0 to 65535 separated by dots, nothing else.
bool parseFourPartVersion(std::string_view text, FourPartVersion& out);

struct VersionDetails {
  FourPartVersion fileVersion{};
  FourPartVersion productVersion{};
  // The string table, in this order; an empty value leaves its string out.
  std::u16string companyName, fileDescription, fileVersionText, legalCopyright, originalFilename,
      productName, productVersionText;
};

/// The data of the version resource for these details.
Bytes makeVersionResource(const VersionDetails& details);

}  // namespace koru::pack
