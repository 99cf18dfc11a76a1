/*
 * Reads a zip archive held in memory. findCentralDirectory locates the end record, and any zip64
 * one, and from it where the directory lies. ZipArchive::read walks the directory's headers into
 * ZipEntry values, and readEntry returns one entry's bytes after checking its flags, method,
 * sizes, local header and CRC. Offsets taken from the file are checked with fits before the bytes
 * there are read. Failures go through refuse with a message meant to follow the name of the
 * archive or entry. The archive keeps a reference to the file's bytes, and find and readEntry have
 * entries to work with only after read.
 */
#include "jar/zip_archive.h"

#include <zlib.h>

#include <algorithm>

namespace koru::pack {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint32_t kZip64Marker = 0xFFFFFFFF;
constexpr uint16_t kEncryptedFlag = 0x0001;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
const char kNotZip[] = "is not a jar (zip archive)";

// The zip64 extra field of a central directory entry holds, in this order, the sizes and the
// offset whose 32-bit fields are full of ones.
bool readZip64Extra(const Bytes& file, size_t extraAt, size_t extraSize, ZipEntry& entry) {
  // Walks the extra field's records, each a 2-byte id and a 2-byte size followed by its data; a
  // record that overruns the extra area counts as damage.
  for (size_t at = extraAt; at + 4 <= extraAt + extraSize;) {
    uint16_t id = read16(file, at), size = read16(file, at + 2);
    size_t dataAt = at + 4;
    if (dataAt + size > extraAt + extraSize) return false;
    if (id == kZip64ExtraId) {
      size_t next = dataAt;
      // Only fields holding the marker take 8 bytes, in this order; when only localHeaderAt is all
      // ones, the record's first 8 bytes are the offset.
      for (uint64_t* field : {&entry.size, &entry.compressedSize, &entry.localHeaderAt}) {
        if (*field != kZip64Marker) continue;
        if (next + 8 > dataAt + size) return false;
        *field = read64(file, next);
        next += 8;
      }
      return true;
    }
    at = dataAt + size;
  }
  // Without a zip64 record, the entry is good only if no field still holds the marker.
  return entry.size != kZip64Marker && entry.compressedSize != kZip64Marker && entry.localHeaderAt != kZip64Marker;
}

bool inflateEntry(const Bytes& file, uint64_t dataAt, const ZipEntry& entry, Bytes& content, std::string& error) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return refuse(error, "cannot be inflated (zlib failed to start)");
  // content is sized to the declared size, so data that would inflate to more runs out of room and
  // cannot reach the stream's end.
  content.assign(entry.size, 0);
  Bytef noRoom = 0;  // zlib wants somewhere to write even when nothing is to come
  stream.next_in = const_cast<Bytef*>(file.data() + dataAt);
  stream.avail_in = static_cast<uInt>(entry.compressedSize);
  stream.next_out = content.empty() ? &noRoom : content.data();
  stream.avail_out = static_cast<uInt>(content.size());
  int status = inflate(&stream, Z_FINISH);
  // Both the stream's end and an exact byte count are needed, so shorter output is refused too.
  bool whole = status == Z_STREAM_END && stream.total_out == entry.size;
  inflateEnd(&stream);
  if (!whole) {
    content.clear();
    return refuse(error, "is damaged (its compressed data does not inflate to its size)");
  }
  return true;
}

}  // namespace

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Only A to Z are folded; bytes outside ASCII are compared as they are.
  auto lower = [](char unit) { return unit >= 'A' && unit <= 'Z' ? static_cast<char>(unit - 'A' + 'a') : unit; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool findCentralDirectory(const Bytes& file, CentralDirectory& directory, std::string& error) {
  const std::string notZip = kNotZip;
  if (file.size() < kEndSize) return refuse(error, notZip);
  // The end record's comment is at most 65535 bytes.
  size_t lowest = file.size() > kEndSize + 0xFFFF ? file.size() - kEndSize - 0xFFFF : 0;
  size_t end = file.size();
  // Scans backward from size minus 22, the last place a record can start, down to lowest
  // inclusive; a signature counts only if its comment length reaches exactly to the file's end.
  // For a 100000-byte file, lowest is 100000 - 22 - 65535 = 34443.
  for (size_t at = file.size() - kEndSize + 1; at-- > lowest;) {
    if (read32(file, at) == kEndSignature && at + kEndSize + read16(file, at + 20) == file.size()) {
      end = at;
      break;
    }
  }
  if (end == file.size()) return refuse(error, notZip + " (no end record)");

  // End record fields: +10 total entries, +12 directory size, +16 directory offset.
  directory.entries = read16(file, end + 10);
  directory.size = read32(file, end + 12);
  directory.offset = read32(file, end + 16);
  // The directory is placed by its size counted back from the end record, not by the stored
  // offset, so bytes placed before the archive do not move it; the size check below refuses a
  // directory that would start before the file.
  directory.at = end - directory.size;
  // A zip64 locator sits 20 bytes before the end record, and its field at +8 gives the zip64 end
  // record's position; 56 bytes cover that record up to its offset field at +48.
  if (end >= kZip64LocatorSize && read32(file, end - kZip64LocatorSize) == kZip64LocatorSignature) {
    uint64_t recordAt = read64(file, end - kZip64LocatorSize + 8);
    if (!fits(file.size(), recordAt, 56) || read32(file, recordAt) != kZip64EndSignature) {
      return refuse(error, notZip + " (damaged zip64 end record)");
    }
    // Zip64 end record fields: +32 total entries, +40 directory size, +48 directory offset.
    directory.entries = read64(file, recordAt + 32);
    directory.size = read64(file, recordAt + 40);
    directory.offset = read64(file, recordAt + 48);
    if (directory.size > recordAt) return refuse(error, notZip + " (damaged central directory)");
    directory.at = recordAt - directory.size;
    directory.zip64 = true;
  } else if (directory.size > end) {
    return refuse(error, notZip + " (damaged central directory)");
  }
  return true;
}

bool ZipArchive::read(std::string& error) {
  CentralDirectory directory;
  if (!findCentralDirectory(file_, directory, error)) return false;
  entries_.clear();
  size_t at = directory.at;
  // The count comes from the end record, and at moves forward through each header in turn.
  for (uint64_t index = 0; index < directory.entries; ++index) {
    if (!readDirectoryEntry(at, error)) return false;
  }
  return true;
}

bool ZipArchive::readDirectoryEntry(size_t& at, std::string& error) {
  const std::string damaged = std::string(kNotZip) + " (damaged central directory)";
  if (!fits(file_.size(), at, kCentralHeaderSize) || read32(file_, at) != kCentralSignature) {
    return refuse(error, damaged);
  }
  // Central header fields: +8 flags, +10 method, +16 CRC, +20 and +24 sizes, +28, +30 and +32
  // variable lengths, +42 local header offset.
  size_t nameSize = read16(file_, at + 28), extraSize = read16(file_, at + 30), commentSize = read16(file_, at + 32);
  // Checks that the name, extra field and comment all lie inside the file before any of them is
  // read.
  if (!fits(file_.size(), at + kCentralHeaderSize, nameSize + extraSize + commentSize)) return refuse(error, damaged);
  ZipEntry entry;
  entry.flags = read16(file_, at + 8);
  entry.method = read16(file_, at + 10);
  entry.crc = read32(file_, at + 16);
  entry.compressedSize = read32(file_, at + 20);
  entry.size = read32(file_, at + 24);
  entry.localHeaderAt = read32(file_, at + 42);
  auto nameAt = file_.begin() + static_cast<std::ptrdiff_t>(at + kCentralHeaderSize);
  entry.name.assign(nameAt, nameAt + static_cast<std::ptrdiff_t>(nameSize));
  // Zip64 values replace the 32-bit fields that are all ones, so sizes and offsets may exceed 4
  // GiB from here on.
  if (!readZip64Extra(file_, at + kCentralHeaderSize + nameSize, extraSize, entry)) return refuse(error, damaged);
  entries_.push_back(std::move(entry));
  at += kCentralHeaderSize + nameSize + extraSize + commentSize;
  return true;
}

const ZipEntry* ZipArchive::find(std::string_view name) const {
  // The exact pass comes first, so with both "META-INF/MANIFEST.MF" and "meta-inf/manifest.mf"
  // present, the exact one wins even when it comes later.
  for (const ZipEntry& entry : entries_) {
    if (entry.name == name) return &entry;
  }
  for (const ZipEntry& entry : entries_) {
    if (sameIgnoringAsciiCase(entry.name, name)) return &entry;
  }
  return nullptr;
}

bool ZipArchive::readEntry(const ZipEntry& entry, uint64_t longest, Bytes& content, std::string& error) const {
  content.clear();
  // Checks run in this order: encryption, method, sizes, local header, data range, then CRC.
  if ((entry.flags & kEncryptedFlag) != 0) return refuse(error, "is encrypted");
  if (entry.method != kStored && entry.method != kDeflated) {
    return refuse(error, "is compressed with a method other than deflate (" + std::to_string(entry.method) + ")");
  }
  // zlib counts in 32 bits: neither size may reach 4 GiB.
  if (entry.compressedSize > 0xFFFFFFFFu) return refuse(error, "is larger than 4 GiB compressed");
  // With the test's numbers, a size of 3000 and a limit of 2999 give "is larger than 2999 bytes
  // (3000)".
  if (entry.size > longest || entry.size > 0xFFFFFFFFu) {
    return refuse(error, "is larger than " + std::to_string(longest) + " bytes (" + std::to_string(entry.size) + ")");
  }
  const std::string damaged = "is damaged (its local header is not where the central directory says)";
  if (!fits(file_.size(), entry.localHeaderAt, kLocalHeaderSize) || read32(file_, entry.localHeaderAt) != kLocalSignature) {
    return refuse(error, damaged);
  }
  // The data follows the local header's own name (+26) and extra (+28) lengths, which may differ
  // from the central header's.
  uint64_t dataAt = entry.localHeaderAt + kLocalHeaderSize + read16(file_, entry.localHeaderAt + 26) +
                    read16(file_, entry.localHeaderAt + 28);
  if (!fits(file_.size(), dataAt, entry.compressedSize)) return refuse(error, "is damaged (its data lies outside the file)");
  if (entry.method == kStored) {
    // A stored entry is copied straight from its compressed range, so the two sizes must match.
    if (entry.compressedSize != entry.size) return refuse(error, "is damaged (a stored entry of two sizes)");
    auto first = file_.begin() + static_cast<std::ptrdiff_t>(dataAt);
    content.assign(first, first + static_cast<std::ptrdiff_t>(entry.size));
  } else if (!inflateEntry(file_, dataAt, entry, content, error)) {
    return false;
  }
  // Empty content skips the update and keeps the initial CRC of 0, which an empty entry records.
  uLong crc = crc32(0L, Z_NULL, 0);
  if (!content.empty()) crc = crc32(crc, content.data(), static_cast<uInt>(content.size()));
  if (crc != entry.crc) {
    // Cleared so that a caller never receives bytes whose CRC failed.
    content.clear();
    return refuse(error, "is damaged (its CRC does not match)");
  }
  return true;
}

}  // namespace koru::pack
