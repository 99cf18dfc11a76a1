/*
 * Checks that a splash image file is a PNG, JPEG or BMP the launcher can show, and fills a
 * SplashImage with its format, width and height. checkSplashImage checks the file size, picks the
 * format from the first bytes and hands over to PngCheck, checkJpeg or checkBmp, each of which
 * walks the file's structure with bounds checks and stops at the first problem, writing a message
 * through refuse. For PNG the chunks are walked in order: IHDR sets up a ScanlineCheck, each IDAT
 * is inflated into it through zlib, and IEND asks whether the data made exactly the bytes the
 * header implies. All three formats check their dimensions through checkDimensions.
 */
#include "splash/splash_image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

namespace koru::pack {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// 0x7FFFFFFF is 2^31 - 1, the largest chunk length accepted; IHDR's width and height are held to
// it too.
constexpr uint32_t kLongestPngChunk = 0x7FFFFFFF;

// False for a file shorter than the signature, so it never reads past the end.
bool startsWith(const Bytes& file, const uint8_t* signature, size_t size) {
  if (file.size() < size) return false;
  for (size_t i = 0; i < size; ++i) {
    if (file[i] != signature[i]) return false;
  }
  return true;
}

std::string sizeText(uint64_t width, uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// The dimensions every format must keep, checked as soon as the header gives them.
bool checkDimensions(uint64_t width, uint64_t height, std::string& error) {
  // Zero is checked first, so an image with a zero side is never reported as too large.
  if (width == 0 || height == 0) {
    return refuse(error, "is an image of " + sizeText(width, height) + " pixels: it has no pixels to show");
  }
  if (width > kLargestSplashSide || height > kLargestSplashSide) {
    return refuse(error, "is an image of " + sizeText(width, height) +
                             " pixels, larger than a splash image may be (at most " +
                             sizeText(kLargestSplashSide, kLargestSplashSide) + ")");
  }
  return true;
}

// --- PNG -------------------------------------------------------------------------------------

// The scanlines a PNG image's data inflates to: each pass of rows (one, or seven interlaced)
// of `rowBytes` bytes, each row after its filter type byte.
struct ScanlinePass {
  uint64_t rows = 0, rowBytes = 0;
};

// rowBytes rounds a row's bits up to whole bytes; e.g. 3 pixels at 4 bits are 12 bits, (12 + 7) /
// 8 = 2 bytes. Without interlacing there is a single pass of `height` rows.
std::vector<ScanlinePass> scanlinePasses(uint32_t width, uint32_t height, uint64_t bitsPerPixel, bool interlaced) {
  auto rowBytes = [&](uint64_t pixels) { return (pixels * bitsPerPixel + 7) / 8; };
  if (!interlaced) return {{height, rowBytes(width)}};
  // Adam7: the first column and row of each pass, and its steps across and down.
  struct Pass { uint32_t x, y, dx, dy; };
  constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::vector<ScanlinePass> passes;
  for (const Pass& pass : kAdam7) {
    // The pass's columns are the ceiling of (width - x) / dx; e.g. width 5 in the second pass (x
    // 4, dx 8) gives (5 - 4 + 7) / 8 = 1 column, while width 4 gives 0 and the pass is left out.
    uint64_t columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
    uint64_t rows = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
    // A pass without pixels has no rows at all, not even filter bytes.
    if (columns != 0 && rows != 0) passes.push_back({rows, rowBytes(columns)});
  }
  return passes;
}

// Inflates the IDAT data as it comes and checks that it makes exactly the scanlines: each row
// starts with a filter type of 0 to 4, and the stream ends right after the last row.
class ScanlineCheck {
 public:
  // Each row adds its filter byte to its data; e.g. a 2 x 2 truecolour image at 8 bits has
  // rowBytes 6, so expected_ = 2 * 7 = 14.
  explicit ScanlineCheck(std::vector<ScanlinePass> passes) : passes_(std::move(passes)) {
    for (const ScanlinePass& pass : passes_) expected_ += pass.rows * (1 + pass.rowBytes);
    // started_ records whether zlib set up its state: feed refuses without it and the destructor
    // only ends a started stream.
    started_ = inflateInit(&stream_) == Z_OK;
  }
  ~ScanlineCheck() {
    if (started_) inflateEnd(&stream_);
  }
  // Not copyable: a copy would share the z_stream's state, which the destructor ends.
  ScanlineCheck(const ScanlineCheck&) = delete;
  ScanlineCheck& operator=(const ScanlineCheck&) = delete;

  /// Takes the data of one IDAT chunk. Data after the end of the stream is ignored, as decoders do.
  bool feed(const uint8_t* data, size_t size, std::string& why) {
    if (!started_) return refuse(why, "zlib failed to start");
    // Once the stream has ended, further IDAT data is accepted unread.
    if (ended_) return true;
    stream_.next_in = const_cast<Bytef*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    // Go on while input is left, or while the last call filled the buffer (more may be waiting).
    for (bool full = true; stream_.avail_in > 0 || full;) {
      stream_.next_out = buffer_.data();
      stream_.avail_out = static_cast<uInt>(buffer_.size());
      int status = inflate(&stream_, Z_NO_FLUSH);
      size_t made = buffer_.size() - stream_.avail_out;
      // The bytes made are walked before the status is looked at, so the output of the final call
      // is checked too.
      if (!walkRows(made, why)) return false;
      if (status == Z_STREAM_END) {
        ended_ = true;
        return true;
      }
      // No input left and no progress means zlib needs the next IDAT chunk, not that the data is
      // bad.
      if (status == Z_BUF_ERROR && stream_.avail_in == 0) return true;  // waits for the next chunk
      // Any other status, such as a data or memory error, refuses the image.
      if (status != Z_OK) return refuse(why, "its image data is not a valid zlib stream");
      // A full buffer means zlib may hold more output, so the loop runs again even with no input
      // left.
      full = stream_.avail_out == 0;
    }
    return true;
  }

  /// Whether the stream ended with exactly the bytes the header implies.
  bool finish(std::string& why) const {
    // Fails both when the stream never ended (data cut short) and when it ended with fewer bytes
    // than expected; more bytes were already refused in walkRows.
    if (!ended_ || made_ != expected_) {
      return refuse(why, "its image data does not inflate to the " + std::to_string(expected_) +
                             " bytes its header implies");
    }
    return true;
  }

 private:
  // Follows the scanlines through the `count` bytes just made at the start of the buffer.
  bool walkRows(size_t count, std::string& why) {
    // Counting first refuses excess output before any row is read, which keeps pass_ within
    // passes_ below.
    made_ += count;
    if (made_ > expected_) {
      return refuse(why, "its image data inflates to more than the " + std::to_string(expected_) +
                             " bytes its header implies");
    }
    for (size_t at = 0; at < count;) {
      // toNextRow_ is what remains of the current row and carries over between calls, since a row
      // may span two buffers.
      if (toNextRow_ > 0) {
        uint64_t step = std::min<uint64_t>(toNextRow_, count - at);
        at += static_cast<size_t>(step);
        toNextRow_ -= step;
        continue;
      }
      // At a row start the byte is its filter type; only 0 to 4 exist.
      if (buffer_[at] > 4) return refuse(why, "a row of its image data has the unknown filter type " +
                                                  std::to_string(buffer_[at]));
      while (rowsLeft_ == 0) rowsLeft_ = passes_[pass_++].rows;  // bounded by made_ <= expected_
      --rowsLeft_;
      // pass_ was already advanced past the current pass, so the current one is pass_ - 1.
      toNextRow_ = passes_[pass_ - 1].rowBytes;
      // The filter byte itself is consumed here; the row's data is skipped by the branch above.
      ++at;
    }
    return true;
  }

  // Only passes with rows, as scanlinePasses gives them.
  std::vector<ScanlinePass> passes_;
  // expected_ is fixed in the constructor; made_ counts every byte inflated so far.
  uint64_t expected_ = 0, made_ = 0;
  size_t pass_ = 0;
  // rowsLeft_ counts the rows still to start in the current pass; toNextRow_ the bytes left in the
  // current row.
  uint64_t rowsLeft_ = 0, toNextRow_ = 0;
  z_stream stream_{};
  bool started_ = false, ended_ = false;
  // The output buffer, reused by each inflate call and read only up to the bytes that call made.
  std::array<uint8_t, 64 * 1024> buffer_{};
};

// The bits per pixel of a colour type at a bit depth; 0 when the pair is not allowed.
uint64_t pngBitsPerPixel(uint8_t colourType, uint8_t bitDepth) {
  auto allowed = [&](std::initializer_list<uint8_t> depths) {
    for (uint8_t depth : depths) {
      if (depth == bitDepth) return true;
    }
    return false;
  };
  // Bits per pixel are the samples per pixel times the depth; e.g. colour type 2 at 16 bits gives
  // 48, while type 3 at 16 bits gives 0.
  switch (colourType) {
    case 0: return allowed({1, 2, 4, 8, 16}) ? bitDepth : 0;      // greyscale
    case 2: return allowed({8, 16}) ? 3u * bitDepth : 0;          // truecolour
    case 3: return allowed({1, 2, 4, 8}) ? bitDepth : 0;          // indexed
    case 4: return allowed({8, 16}) ? 2u * bitDepth : 0;          // greyscale with alpha
    case 6: return allowed({8, 16}) ? 4u * bitDepth : 0;          // truecolour with alpha
    default: return 0;
  }
}

// Bytes outside printable ASCII show as '?', so the name can go into an error message before it is
// known to be letters.
std::string chunkName(const Bytes& file, size_t at) {
  std::string name;
  for (size_t i = 0; i < 4; ++i) {
    uint8_t unit = file[at + i];
    name += (unit >= 0x21 && unit < 0x7F) ? static_cast<char>(unit) : '?';
  }
  return name;
}

bool isLetter(uint8_t unit) { return (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z'); }

class PngCheck {
 public:
  // Keeps references to the file, the image and the error, so it must not outlive them.
  PngCheck(const Bytes& file, SplashImage& image, std::string& error) : file_(file), image_(image), error_(error) {}

  bool run() {
    // The caller has matched the signature; the first chunk starts right after it.
    size_t at = sizeof(kPngSignature);
    bool first = true;
    while (true) {
      // Each chunk takes 12 bytes besides its data: length, name and CRC. Running out exactly at
      // the end means the file stops between chunks, before IEND.
      if (!fits(file_.size(), at, 12)) {
        return damaged(at == file_.size() ? "it has no IEND chunk: the file is cut short"
                                          : "it ends inside a chunk header");
      }
      uint32_t length = readBig32(file_, at);
      std::string name = chunkName(file_, at + 4);
      for (size_t i = 4; i < 8; ++i) {
        if (!isLetter(file_[at + i])) return damaged("a chunk's name is not four letters");
      }
      // The data and its 4-byte CRC must fit after the name; the sum is taken in 64 bits so a
      // large length cannot wrap.
      if (length > kLongestPngChunk || !fits(file_.size(), at + 8, uint64_t{length} + 4)) {
        return damaged("it ends inside chunk " + name);
      }
      // The CRC covers the name and the data, not the length field.
      uLong crc = crc32(0L, file_.data() + at + 4, length + 4);
      if (crc != readBig32(file_, at + 8 + length)) return damaged("the CRC of chunk " + name + " does not match");
      // Fails for a first chunk that is not IHDR and for any later IHDR.
      if (first != (name == "IHDR")) return damaged("IHDR is not its first chunk");
      first = false;
      const uint8_t* data = file_.data() + at + 8;
      // IEND ends the walk; bytes after it are not read.
      if (name == "IEND") return end(length);
      if (!chunk(name, data, length)) return false;
      // lastName_ tells the IDAT branch whether the chunk before it was also IDAT.
      lastName_ = name;
      at += 12 + size_t{length};
    }
  }

 private:
  bool chunk(const std::string& name, const uint8_t* data, uint32_t length) {
    if (name == "IHDR") return header(data, length);
    if (name == "PLTE") {
      // 1 to 256 entries of 3 bytes each.
      if (length == 0 || length % 3 != 0 || length > 3 * 256) return damaged("its palette is not 1 to 256 colours");
      if (sawData_) return damaged("its palette comes after the image data");
      sawPalette_ = true;
      return true;
    }
    if (name == "IDAT") {
      // An IDAT that follows some other chunk after earlier IDATs splits the image data.
      if (sawData_ && lastName_ != "IDAT") return damaged("its IDAT chunks are not one after the other");
      sawData_ = true;
      std::string why;
      // An indexed image needs its PLTE before the first IDAT.
      if (indexed_ && !sawPalette_) return damaged("it is indexed but has no palette before its image data");
      // scanlines_ exists here because IHDR must come first.
      return scanlines_->feed(data, length, why) || damaged(why);
    }
    // A decoder must refuse an image with a critical chunk (its name's first letter a capital) it
    // does not know; ancillary chunks it may skip.
    if (name[0] >= 'A' && name[0] <= 'Z') return damaged("it holds the unknown critical chunk " + name);
    return true;
  }

  bool header(const uint8_t* data, uint32_t length) {
    if (length != 13) return damaged("its IHDR chunk is not 13 bytes");
    // The 13 fields are copied so readBig32 can read them from a Bytes.
    Bytes fields(data, data + 13);
    uint32_t width = readBig32(fields, 0), height = readBig32(fields, 4);
    uint8_t bitDepth = fields[8], colourType = fields[9];
    uint64_t bitsPerPixel = pngBitsPerPixel(colourType, bitDepth);
    if (bitsPerPixel == 0) {
      return damaged("bit depth " + std::to_string(bitDepth) + " is not allowed with colour type " +
                     std::to_string(colourType));
    }
    // Compression and filter method must be 0; interlace 0 (none) or 1 (Adam7).
    if (fields[10] != 0 || fields[11] != 0 || fields[12] > 1) {
      return damaged("its IHDR chunk names an unknown compression, filter or interlace method");
    }
    if (width > kLongestPngChunk || height > kLongestPngChunk) return damaged("its IHDR chunk holds a size beyond 2^31");
    if (!checkDimensions(width, height, error_)) return false;
    // The image is filled only after every header check has passed.
    image_ = SplashImage{SplashFormat::png, width, height};
    indexed_ = colourType == 3;
    // Interlace 1 gives the seven Adam7 passes; 0 a single pass.
    scanlines_ = std::make_unique<ScanlineCheck>(scanlinePasses(width, height, bitsPerPixel, fields[12] == 1));
    return true;
  }

  bool end(uint32_t length) {
    if (length != 0) return damaged("its IEND chunk is not empty");
    // An IEND with no IDAT before it.
    if (!sawData_) return damaged("it has no image data (IDAT)");
    std::string why;
    // The inflated data must have ended with exactly the expected bytes.
    return scanlines_->finish(why) || damaged(why);
  }

  bool damaged(const std::string& why) { return refuse(error_, "is a damaged PNG image (" + why + ")"); }

  const Bytes& file_;
  SplashImage& image_;
  std::string& error_;
  std::unique_ptr<ScanlineCheck> scanlines_;
  std::string lastName_;
  bool indexed_ = false, sawPalette_ = false, sawData_ = false;
};

// --- JPEG ------------------------------------------------------------------------------------

constexpr uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};  // SOI and the next marker's first byte
// EOI (D9) ends the image; SOS (DA) starts a scan.
constexpr uint8_t kEndOfImage = 0xD9, kStartOfScan = 0xDA;

bool jpegDamaged(std::string& error, const std::string& why) {
  return refuse(error, "is a damaged JPEG image (" + why + ")");
}

// Two hex digits after "FF"; e.g. marker 0xC4 gives "FFC4".
std::string markerText(uint8_t marker) {
  const char digits[] = "0123456789ABCDEF";
  return std::string("FF") + digits[marker >> 4] + digits[marker & 15];
}

// A frame header (SOFn) other than DHT (C4), the reserved C8 and DAC (CC).
bool isFrameMarker(uint8_t marker) {
  // C0 to CF, leaving out C4, C8 and CC.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool readJpegFrame(const Bytes& file, size_t at, uint16_t length, uint8_t marker, SplashImage& image,
                   std::string& error) {
  // Baseline, extended sequential and progressive Huffman coding: what Windows' decoder reads.
  if (marker > 0xC2) {
    // Refused here: frame markers C3, C5 to C7, C9 to CB and CD to CF.
    return refuse(error, "is a JPEG image of a coding Windows does not show (frame marker " + markerText(marker) +
                             "); save it as a baseline or progressive JPEG");
  }
  // The length counts its own 2 bytes, precision 1, height 2, width 2 and the component count 1,
  // so 8, then 3 per component; `at` is the length field, which puts the count at at + 7.
  if (length < 8) return jpegDamaged(error, "its frame header is too short");
  uint8_t components = file[at + 7];
  if (components < 1 || components > 4 || length != 8 + 3 * components) {
    return jpegDamaged(error, "its frame header's length does not match its components");
  }
  // Height comes before width in the frame header.
  uint16_t height = readBig16(file, at + 3), width = readBig16(file, at + 5);
  if (!checkDimensions(width, height, error)) return false;
  image = SplashImage{SplashFormat::jpeg, width, height};
  return true;
}

// Where the entropy-coded data that starts at `at` ends: at the next marker other than a
// restart marker (a 0xFF byte followed by one that is neither 0 nor D0 to D7); the file's size
// when there is none.
size_t scanDataEnd(const Bytes& file, size_t at) {
  // at + 1 < size keeps both bytes of a pair in the file; e.g. FF 00 (a stuffed byte) and FF D3 (a
  // restart) are passed over, FF D9 stops the scan.
  for (; at + 1 < file.size(); ++at) {
    uint8_t next = file[at + 1];
    if (file[at] == 0xFF && next != 0 && !(next >= 0xD0 && next <= 0xD7)) return at;
  }
  return file.size();
}

bool checkJpeg(const Bytes& file, SplashImage& image, std::string& error) {
  const char kCut[] = "it ends before its EOI marker: the file is cut short";
  bool sawFrame = false, sawScan = false;
  // Starts after SOI, at the FF of the next marker.
  size_t at = 2;
  while (true) {
    if (at >= file.size()) return jpegDamaged(error, kCut);
    if (file[at] != 0xFF) return jpegDamaged(error, "a segment does not start with a marker at byte " + std::to_string(at));
    while (at < file.size() && file[at] == 0xFF) ++at;  // fill bytes before a marker
    if (at >= file.size()) return jpegDamaged(error, kCut);
    uint8_t marker = file[at++];
    if (marker == kEndOfImage) {
      // Whatever follows EOI (some cameras append more) is not part of the image.
      return sawScan || jpegDamaged(error, "it has no scan before its EOI marker");
    }
    // Marker 01 and the restart markers D0 to D7 carry no length or segment.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    // 00 only occurs as stuffing inside scan data and D8 only at the file's start.
    if (marker == 0x00 || marker == 0xD8) return jpegDamaged(error, "it holds the marker " + markerText(marker) + " out of place");
    if (!fits(file.size(), at, 2)) return jpegDamaged(error, kCut);
    uint16_t length = readBig16(file, at);
    // The length includes its own two bytes, so 2 means an empty segment.
    if (length < 2) return jpegDamaged(error, "segment " + markerText(marker) + " has a length below 2");
    // `at` points at the length field, so the segment runs from there for `length` bytes.
    if (!fits(file.size(), at, length)) return jpegDamaged(error, "it ends inside segment " + markerText(marker));
    if (isFrameMarker(marker)) {
      if (sawFrame) return jpegDamaged(error, "it has two frame headers");
      if (!readJpegFrame(file, at, length, marker, image, error)) return false;
      sawFrame = true;
    }
    // Moves past the whole segment to where the next marker or scan data starts.
    at += length;
    if (marker == kStartOfScan) {
      if (!sawFrame) return jpegDamaged(error, "a scan comes before the frame header");
      sawScan = true;
      // The scan's coded data follows its header; the walk resumes at the next marker, or at the
      // file's size, which then reports the file cut short.
      at = scanDataEnd(file, at);
    }
  }
}

// --- BMP -------------------------------------------------------------------------------------

constexpr size_t kBitmapFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;

bool bmpDamaged(std::string& error, const std::string& why) {
  return refuse(error, "is a damaged bitmap (" + why + ")");
}

bool checkBmp(const Bytes& file, SplashImage& image, std::string& error) {
  // The 14-byte file header and the 4-byte info header size field must be present before either is
  // read.
  if (!fits(file.size(), kBitmapFileHeaderSize, 4)) return bmpDamaged(error, "it ends inside its headers");
  // Little-endian: the pixel data offset at byte 10 of the file header, the info header's size at
  // byte 14.
  uint32_t pixelsAt = read32(file, 10), headerSize = read32(file, 14);
  bool core = headerSize == kCoreHeaderSize;
  // A 12-byte core header uses 16-bit fields; the other accepted sizes share the 40-byte layout at
  // their start.
  if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
    return bmpDamaged(error, "its info header of " + std::to_string(headerSize) + " bytes is of no known kind");
  }
  if (!fits(file.size(), kBitmapFileHeaderSize, headerSize)) return bmpDamaged(error, "it ends inside its headers");
  size_t info = kBitmapFileHeaderSize;
  int64_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression = 0, dataSize = 0, coloursUsed = 0;
  if (core) {
    // The core header's width and height are unsigned 16-bit values, so they are never negative.
    width = read16(file, info + 4);
    height = read16(file, info + 6);
    planes = read16(file, info + 8);
    bitCount = read16(file, info + 10);
  } else {
    // Signed 32-bit here; a negative height marks top-down rows.
    width = static_cast<int32_t>(read32(file, info + 4));
    height = static_cast<int32_t>(read32(file, info + 8));
    planes = read16(file, info + 12);
    bitCount = read16(file, info + 14);
    compression = read32(file, info + 16);
    dataSize = read32(file, info + 20);
    coloursUsed = read32(file, info + 32);
  }
  bool topDown = height < 0;  // rows stored from the top
  if (width < 0) return bmpDamaged(error, "its width is negative");
  if (planes != 1) return bmpDamaged(error, "it has " + std::to_string(planes) + " planes instead of 1");
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return bmpDamaged(error, "its bit count " + std::to_string(bitCount) + " is not 1, 4, 8, 16, 24 or 32");
  }
  // 0 uncompressed, 1 and 2 run-length (8 and 4 bits, bottom-up only), 3 bit fields (16, 32 bits).
  bool runLength = compression == 1 || compression == 2;
  if (compression > 3) {
    return refuse(error, "is a bitmap of compression " + std::to_string(compression) +
                             ", which Windows does not show; save it uncompressed");
  }
  // RLE8 needs 8 bits, RLE4 needs 4 bits, bit fields 16 or 32 bits, and run-length data only comes
  // bottom-up.
  if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4) ||
      (compression == 3 && bitCount != 16 && bitCount != 32) || (runLength && topDown)) {
    return bmpDamaged(error, "its compression " + std::to_string(compression) + " does not fit its bit count " +
                                 std::to_string(bitCount) + (topDown ? " and top-down rows" : ""));
  }
  // A top-down height is negated to its row count; e.g. -100 rows become 100.
  if (!checkDimensions(static_cast<uint64_t>(width), static_cast<uint64_t>(topDown ? -height : height), error)) {
    return false;
  }
  image = SplashImage{SplashFormat::bmp, static_cast<uint32_t>(width), static_cast<uint32_t>(topDown ? -height : height)};

  // With a 40-byte header, the three 4-byte bit field masks follow it; larger headers hold them
  // inside.
  uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;  // the bit fields follow a short header
  // Up to 8 bits a pixel the palette has coloursUsed entries, or 2^bitCount when that is 0; e.g. 8
  // bits with 0 gives 256.
  uint64_t colours = bitCount <= 8 ? (coloursUsed != 0 ? coloursUsed : 1u << bitCount) : 0;
  if (bitCount <= 8 && colours > (1u << bitCount)) {
    return bmpDamaged(error, "it names " + std::to_string(coloursUsed) + " colours for " + std::to_string(bitCount) +
                                 " bits a pixel");
  }
  // Where the headers, masks and palette end; palette entries take 3 bytes after a core header, 4
  // otherwise. Summed in 64 bits so large counts cannot wrap.
  uint64_t tablesEnd = kBitmapFileHeaderSize + headerSize + masks + colours * (core ? 3 : 4);
  if (tablesEnd > file.size()) return bmpDamaged(error, "its colour table lies outside the file");
  // The pixel data may not begin before the headers and masks end.
  if (pixelsAt < kBitmapFileHeaderSize + headerSize + masks) {
    return bmpDamaged(error, "its pixel data would start inside its headers");
  }
  // Rows are padded to whole 4-byte units; e.g. width 3 at 24 bits is 72 bits, (72 + 31) / 32 * 4
  // = 12 bytes.
  uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  // Compressed data takes its size from the header; uncompressed data is a full row for each line.
  uint64_t pixelBytes = runLength ? dataSize : rowBytes * image.height;
  if (runLength && dataSize == 0) return bmpDamaged(error, "its compressed pixel data has no size");
  // All pixel bytes must lie inside the file.
  if (!fits(file.size(), pixelsAt, pixelBytes)) return bmpDamaged(error, "its pixel data lies outside the file");
  return true;
}

}  // namespace

bool checkSplashFileSize(uint64_t size, std::string& error) {
  if (size == 0) return refuse(error, "is empty");
  // The limit is shown in MiB, rounded down by the shift.
  if (size > kLargestSplashFile) {
    return refuse(error, "is " + std::to_string(size) + " bytes, larger than a splash image may be (at most " +
                             std::to_string(kLargestSplashFile >> 20) + " MiB)");
  }
  return true;
}

bool checkSplashImage(const Bytes& file, SplashImage& image, std::string& error) {
  // The size is checked first, so each format's check sees a non-empty file within the limit.
  if (!checkSplashFileSize(file.size(), error)) return false;
  // The format comes from the first bytes only, never from the file's name.
  if (startsWith(file, kPngSignature, sizeof(kPngSignature))) return PngCheck(file, image, error).run();
  if (startsWith(file, kJpegStart, sizeof(kJpegStart))) return checkJpeg(file, image, error);
  // A bitmap starts with the two letters "BM".
  if (file.size() >= 2 && file[0] == 'B' && file[1] == 'M') return checkBmp(file, image, error);
  return refuse(error, "is not a PNG, BMP or JPEG image (told by its first bytes, whatever its name)");
}

}  // namespace koru::pack
