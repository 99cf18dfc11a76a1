// The main attributes of a jar's manifest, META-INF/MANIFEST.MF.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jar/zip_archive.h"

namespace koru::pack {

/// The largest manifest read, 16 MiB: a signed jar's manifest lists a digest for each entry, so
/// a large jar's can reach megabytes, while anything beyond this is not a manifest.
inline constexpr uint64_t kLongestManifest = 16u << 20;

/// The main section of a manifest: lines end with CR LF, LF or CR; a line that starts with one
/// blank continues the one before; the first empty line ends the section.
class JarManifest {
 public:
  /// Reads the main section of the manifest's text.
  void parse(std::string_view text);
  /// The value of a main attribute, its name matched without regard to case (the last one when
  /// named twice), blanks around it removed; false when the manifest has no such attribute.
  bool attribute(std::string_view name, std::string& value) const;

 private:
  std::vector<std::pair<std::string, std::string>> attributes_;
};

/// Reads the manifest of `jar`: `found` is false for a jar without one. On failure (damaged,
/// larger than kLongestManifest), says why in `error`.
bool readJarManifest(const ZipArchive& jar, JarManifest& manifest, bool& found, std::string& error);

}  // namespace koru::pack
