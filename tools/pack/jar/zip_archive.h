// The entries of a zip archive (a jar) and their bytes: the central directory is read, and an
// entry is copied (stored) or inflated (deflated) through zlib.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"

namespace koru::pack {

/// The signatures that open a central directory header and a local entry header.
inline constexpr uint32_t kCentralSignature = 0x02014b50;
inline constexpr uint32_t kLocalSignature = 0x04034b50;

/// Where an archive's central directory lies, as its end record (the zip64 one when there is
/// one) says.
struct CentralDirectory {
  uint64_t at = 0;      // where the directory lies in the file
  uint64_t offset = 0;  // where the end record says it lies, counted from the archive's start
  uint64_t size = 0;
  uint64_t entries = 0;
  bool zip64 = false;   // found through a zip64 end record
};

/// Finds the end record within the last 64 KiB + 22 bytes (the last one whose comment reaches
/// exactly to the end of the file) and the central directory before it. On failure, says why.
bool findCentralDirectory(const Bytes& file, CentralDirectory& directory, std::string& error);

/// Whether two names are the same apart from the case of ASCII letters.
bool sameIgnoringAsciiCase(std::string_view a, std::string_view b);

struct ZipEntry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;  // 0 stored, 8 deflated
  uint32_t crc = 0;
  uint64_t compressedSize = 0;
  uint64_t size = 0;
  uint64_t localHeaderAt = 0;
};

/// The entries of an archive whose offsets count from the first byte of `file` (a checked jar).
/// The archive refers to `file`, which must outlive it.
class ZipArchive {
 public:
  explicit ZipArchive(const Bytes& file) : file_(file) {}

  /// Reads the central directory. On failure, says why in `error`.
  bool read(std::string& error);

  const std::vector<ZipEntry>& entries() const { return entries_; }
  /// The first entry of that name, matched exactly, else without regard to ASCII case (as a
  /// Java runtime finds META-INF names); null when there is none.
  const ZipEntry* find(std::string_view name) const;
  /// The entry's content, of at most `longest` bytes, its CRC checked. On failure (too large,
  /// damaged, encrypted, an unknown method), says why in `error`.
  bool readEntry(const ZipEntry& entry, uint64_t longest, Bytes& content, std::string& error) const;

 private:
  bool readDirectoryEntry(size_t& at, std::string& error);

  const Bytes& file_;
  std::vector<ZipEntry> entries_;
};

}  // namespace koru::pack
