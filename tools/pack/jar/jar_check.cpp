#include "jar/jar_check.h"

namespace koru::pack {

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndSize = 22;
constexpr size_t kZip64LocatorSize = 20;

}  // namespace

bool checkJar(const Bytes& file, std::string& error) {
  const std::string notZip = "is not a jar (zip archive)";
  if (file.size() < kEndSize) return refuse(error, notZip);
  // The end record lies within the last 64 KiB + 22 bytes (its comment is at most 65535 bytes);
  // the last one whose comment reaches exactly to the end of the file is the archive's.
  size_t lowest = file.size() > kEndSize + 0xFFFF ? file.size() - kEndSize - 0xFFFF : 0;
  size_t end = file.size();
  for (size_t at = file.size() - kEndSize + 1; at-- > lowest;) {
    if (read32(file, at) == kEndSignature && at + kEndSize + read16(file, at + 20) == file.size()) {
      end = at;
      break;
    }
  }
  if (end == file.size()) return refuse(error, notZip + " (no end record)");

  uint64_t entries = read16(file, end + 10);
  uint64_t directorySize = read32(file, end + 12), directoryOffset = read32(file, end + 16);
  uint64_t directoryAt = end - directorySize;
  if (end >= kZip64LocatorSize && read32(file, end - kZip64LocatorSize) == kZip64LocatorSignature) {
    uint64_t recordAt = read64(file, end - kZip64LocatorSize + 8);
    if (!fits(file.size(), recordAt, 56) || read32(file, recordAt) != kZip64EndSignature) {
      return refuse(error, notZip + " (damaged zip64 end record)");
    }
    entries = read64(file, recordAt + 32);
    directorySize = read64(file, recordAt + 40);
    directoryOffset = read64(file, recordAt + 48);
    if (directorySize > recordAt) return refuse(error, notZip + " (damaged central directory)");
    directoryAt = recordAt - directorySize;
  } else if (directorySize > end) {
    return refuse(error, notZip + " (damaged central directory)");
  }
  if (entries == 0) return refuse(error, "is an empty zip archive");
  if (directoryOffset != directoryAt) {
    return refuse(error, "is a zip archive whose offsets do not count from its own first byte (bytes precede it)");
  }
  if (!fits(file.size(), directoryAt, 4) || read32(file, directoryAt) != kCentralSignature) {
    return refuse(error, notZip + " (damaged central directory)");
  }
  if (read32(file, 0) != kLocalSignature) return refuse(error, notZip + " (its first entry is not at its start)");
  return true;
}

}  // namespace koru::pack
