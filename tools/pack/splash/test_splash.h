// Test fixture: small PNG, BMP and JPEG files built piece by piece, so that a test can damage
// exactly one piece.
#pragma once

#include <zlib.h>

#include <initializer_list>
#include <string>

#include "bytes.h"

namespace koru::pack::test {

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline void appendBig16(Bytes& data, uint16_t value) {
  data.push_back(static_cast<uint8_t>(value >> 8));
  data.push_back(static_cast<uint8_t>(value));
}
inline void appendBig32(Bytes& data, uint32_t value) {
  appendBig16(data, static_cast<uint16_t>(value >> 16));
  appendBig16(data, static_cast<uint16_t>(value));
}

// --- PNG ---

inline const Bytes kPngSignatureBytes = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

/// A chunk with its length and CRC (wrong when `badCrc`).
inline Bytes pngChunk(const std::string& type, const Bytes& data, bool badCrc = false) {
  Bytes out;
  appendBig32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type.data()), 4);
  if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
  appendBig32(out, static_cast<uint32_t>(crc) ^ (badCrc ? 1u : 0u));
  return out;
}

inline Bytes ihdr(uint32_t width, uint32_t height, uint8_t bitDepth = 8, uint8_t colourType = 6,
                  uint8_t interlace = 0) {
  Bytes data;
  appendBig32(data, width);
  appendBig32(data, height);
  data.insert(data.end(), {bitDepth, colourType, 0, 0, interlace});
  return pngChunk("IHDR", data);
}

/// `scanlines` compressed with a zlib header, as one IDAT chunk holds them.
inline Bytes zlibCompressed(const Bytes& scanlines) {
  uLongf size = compressBound(static_cast<uLong>(scanlines.size()));
  Bytes out(size);
  compress(out.data(), &size, scanlines.data(), static_cast<uLong>(scanlines.size()));
  out.resize(size);
  return out;
}

inline Bytes idat(const Bytes& scanlines) { return pngChunk("IDAT", zlibCompressed(scanlines)); }
inline Bytes iend() { return pngChunk("IEND", {}); }

/// A whole PNG file of `width` x `height` RGBA pixels (8 bits each, not interlaced), every row
/// with filter type 0.
inline Bytes rgbaPng(uint32_t width, uint32_t height) {
  Bytes scanlines(size_t{height} * (1 + 4 * size_t{width}), 0x7F);
  for (size_t row = 0; row < height; ++row) scanlines[row * (1 + 4 * size_t{width})] = 0;
  return joined({kPngSignatureBytes, ihdr(width, height), idat(scanlines), iend()});
}

// --- BMP ---

/// A bitmap of `width` x `height` (negative: top-down) at `bitCount` bits a pixel, with the info
/// header of `headerSize` bytes (12: the core header), the bit fields compression 3 needs after
/// a 40-byte header, a full colour table up to 8 bits, and pixel data: zero rows, or for
/// compression 1 (RLE8) each row as one run.
inline Bytes bmpFile(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression = 0,
                     uint32_t headerSize = 40) {
  Bytes info;
  append32(info, headerSize);
  if (headerSize == 12) {
    append16(info, static_cast<uint16_t>(width));
    append16(info, static_cast<uint16_t>(height));
    append16(info, 1);
    append16(info, bitCount);
  } else {
    append32(info, static_cast<uint32_t>(width));
    append32(info, static_cast<uint32_t>(height));
    append16(info, 1);
    append16(info, bitCount);
    append32(info, compression);
    append32(info, 0);  // the image size, filled in below for RLE8
    append32(info, 2835);
    append32(info, 2835);
    append32(info, 0);
    append32(info, 0);
    info.resize(headerSize, 0);
  }
  if (compression == 3 && headerSize == 40) {
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) append32(info, mask);
  }
  if (bitCount <= 8) info.resize(info.size() + (size_t{1} << bitCount) * (headerSize == 12 ? 3 : 4), 0x40);
  uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  Bytes pixels;
  if (compression == 1) {
    for (uint32_t row = 0; row < rows; ++row) pixels.insert(pixels.end(), {static_cast<uint8_t>(width), 3, 0, 0});
    pixels.insert(pixels.end(), {0, 1});
    write32(info, 20, static_cast<uint32_t>(pixels.size()));
  } else {
    pixels.assign((static_cast<size_t>(width) * bitCount + 31) / 32 * 4 * rows, 0x20);
  }
  Bytes file = {'B', 'M'};
  append32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
  append32(file, 0);
  append32(file, static_cast<uint32_t>(14 + info.size()));
  return joined({file, info, pixels});
}

// --- JPEG ---

inline Bytes jpegSegment(uint8_t marker, const Bytes& payload) {
  Bytes out = {0xFF, marker};
  appendBig16(out, static_cast<uint16_t>(payload.size() + 2));
  return joined({out, payload});
}

/// A frame header of one (grey) component, 8 bits.
inline Bytes sof(uint8_t marker, uint16_t width, uint16_t height) {
  Bytes payload = {8};
  appendBig16(payload, height);
  appendBig16(payload, width);
  payload.insert(payload.end(), {1, 1, 0x11, 0});
  return jpegSegment(marker, payload);
}

/// A quantisation table of ones, and Huffman tables of one code each: DC difference 0 and
/// end of block, so that each 8 x 8 block is the two bits 00.
inline Bytes jpegTables() {
  Bytes dqt = {0};
  dqt.resize(65, 1);
  Bytes dht = {0x00, 1};
  dht.resize(17, 0);
  dht.push_back(0);
  Bytes ac = {0x10, 1};
  ac.resize(17, 0);
  ac.push_back(0);
  return joined({jpegSegment(0xDB, dqt), jpegSegment(0xC4, dht), jpegSegment(0xC4, ac)});
}

inline Bytes sos() { return jpegSegment(0xDA, {1, 1, 0x00, 0, 63, 0}); }

inline const Bytes kJpegStartBytes = {0xFF, 0xD8};
inline const Bytes kJpegEndBytes = {0xFF, 0xD9};

/// A grey baseline JPEG of 16 x 8 pixels: two blocks, 0000 and four bits of padding.
inline Bytes greyJpeg() {
  return joined({kJpegStartBytes, jpegSegment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}), jpegTables(),
                 sof(0xC0, 16, 8), sos(), {0x0F}, kJpegEndBytes});
}

}  // namespace koru::pack::test
