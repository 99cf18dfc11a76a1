// Little-endian byte buffers: what every file format of the packer is read from and written to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace koru::pack {

using Bytes = std::vector<uint8_t>;

/// Whether `count` bytes from `offset` lie inside a buffer of `size` bytes (no overflow).
inline bool fits(size_t size, uint64_t offset, uint64_t count) {
  return offset <= size && count <= size - offset;
}

/// Reads from a buffer the caller has bounds-checked with `fits`.
inline uint16_t read16(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(data[at] | data[at + 1] << 8);
}
inline uint32_t read32(const Bytes& data, size_t at) {
  return read16(data, at) | static_cast<uint32_t>(read16(data, at + 2)) << 16;
}
inline uint64_t read64(const Bytes& data, size_t at) {
  return read32(data, at) | static_cast<uint64_t>(read32(data, at + 4)) << 32;
}

/// Big-endian reads, for the formats that store numbers so (PNG, JPEG).
inline uint16_t readBig16(const Bytes& data, size_t at) {
  return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}
inline uint32_t readBig32(const Bytes& data, size_t at) {
  return static_cast<uint32_t>(readBig16(data, at)) << 16 | readBig16(data, at + 2);
}

inline void write16(Bytes& data, size_t at, uint16_t value) {
  data[at] = static_cast<uint8_t>(value);
  data[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void write32(Bytes& data, size_t at, uint32_t value) {
  write16(data, at, static_cast<uint16_t>(value));
  write16(data, at + 2, static_cast<uint16_t>(value >> 16));
}

inline void append16(Bytes& data, uint16_t value) {
  data.push_back(static_cast<uint8_t>(value));
  data.push_back(static_cast<uint8_t>(value >> 8));
}
inline void append32(Bytes& data, uint32_t value) {
  append16(data, static_cast<uint16_t>(value));
  append16(data, static_cast<uint16_t>(value >> 16));
}
/// UTF-16 code units, little-endian, without a terminating zero.
inline void appendUnits(Bytes& data, std::u16string_view units) {
  for (char16_t unit : units) append16(data, unit);
}
/// Zero bytes up to the next multiple of `alignment`.
inline void padTo(Bytes& data, size_t alignment) {
  while (data.size() % alignment != 0) data.push_back(0);
}

inline uint64_t alignUp(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

/// Sets `error` to `why` and answers false: how the file readers refuse what they cannot use.
inline bool refuse(std::string& error, std::string why) {
  error = std::move(why);
  return false;
}

}  // namespace koru::pack
