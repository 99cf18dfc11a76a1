// Test fixture: a small zip archive as `jar` writes one, its entries stored or deflated.
#pragma once

#include <zlib.h>

#include <string>
#include <utility>
#include <vector>

#include "bytes.h"

namespace koru::pack::test {

// The values are the method codes written into the local and central headers.
enum class ZipMethod : uint16_t { stored = 0, deflated = 8 };

/// `content` deflated without a zlib header, as a zip entry holds it.
inline Bytes rawDeflate(const std::string& content) {
  z_stream stream{};
  // Negative window bits select raw deflate at the highest compression level.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound is the worst-case output size, so the single Z_FINISH call below can finish in
  // one go.
  Bytes out(deflateBound(&stream, static_cast<uLong>(content.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  // Shrinks the buffer to the bytes actually written.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

/// A zip archive: local headers from the first byte, then the central directory, then the end
/// record with `comment`.
inline Bytes zipArchive(const std::vector<std::pair<std::string, std::string>>& entries,
                        const std::string& comment = "", ZipMethod method = ZipMethod::stored) {
  Bytes out, directory;
  for (const auto& [name, content] : entries) {
    // The offset of this local header, which the central header records.
    uint32_t local = static_cast<uint32_t>(out.size());
    Bytes data = method == ZipMethod::deflated ? rawDeflate(content) : Bytes(content.begin(), content.end());
    // The CRC is taken over the uncompressed content, which is what readEntry checks after copying
    // or inflating.
    uint32_t crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    // Local header of 30 bytes: version 20, flags 0, method, zero time and date, CRC, compressed
    // size, size, name length and no extra field.
    append32(out, 0x04034b50);
    append16(out, 20);
    append16(out, 0);
    append16(out, static_cast<uint16_t>(method));
    append32(out, 0);  // time and date
    append32(out, crc);
    append32(out, static_cast<uint32_t>(data.size()));
    append32(out, static_cast<uint32_t>(content.size()));
    append16(out, static_cast<uint16_t>(name.size()));
    append16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    // Central header of 46 bytes: versions, flags, method, time, CRC, sizes, name, extra and
    // comment lengths, disk, attributes, and at byte 42 the local header's offset.
    append32(directory, 0x02014b50);
    append16(directory, 20);
    append16(directory, 20);
    append16(directory, 0);
    append16(directory, static_cast<uint16_t>(method));
    append32(directory, 0);
    append32(directory, crc);
    append32(directory, static_cast<uint32_t>(data.size()));
    append32(directory, static_cast<uint32_t>(content.size()));
    append16(directory, static_cast<uint16_t>(name.size()));
    append16(directory, 0);
    append16(directory, 0);
    append16(directory, 0);
    append16(directory, 0);
    append32(directory, 0);
    append32(directory, local);
    directory.insert(directory.end(), name.begin(), name.end());
  }
  // The directory follows every local header; its offset goes into the end record.
  uint32_t directoryAt = static_cast<uint32_t>(out.size());
  out.insert(out.end(), directory.begin(), directory.end());
  // The 22-byte end record ends with the comment length, so the record plus comment reaches
  // exactly to the file's end, as findCentralDirectory requires.
  append32(out, 0x06054b50);
  append16(out, 0);
  append16(out, 0);
  append16(out, static_cast<uint16_t>(entries.size()));
  append16(out, static_cast<uint16_t>(entries.size()));
  append32(out, static_cast<uint32_t>(directory.size()));
  append32(out, directoryAt);
  append16(out, static_cast<uint16_t>(comment.size()));
  out.insert(out.end(), comment.begin(), comment.end());
  return out;
}

}  // namespace koru::pack::test
