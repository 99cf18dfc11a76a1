/*
 * Drives checkSplashImage through two tables of files built by the test fixture. In the first,
 * every image is whole and must pass, with its format and size reported. In the second, each file
 * is empty, unknown, oversized or damaged and must fail with an exact message. The small helpers
 * copy a good file and change one piece of it (cut it short, set a byte or a 32-bit value), so
 * each refused case differs from a good file in just that piece.
 */
#include "splash/splash_image.h"

#include <gtest/gtest.h>

#include "splash/test_splash.h"

namespace koru::pack {
namespace {

using namespace test;

// Returns a copy resized to `size` bytes; the cases only shrink files, to cut one short at a
// chosen byte.
Bytes cut(Bytes file, size_t size) {
  file.resize(size);
  return file;
}

// Copies the file and sets one byte, so that a single header field or signature byte differs from
// a good file.
Bytes withByte(Bytes file, size_t at, uint8_t value) {
  file[at] = value;
  return file;
}

// Copies the file and writes a 32-bit value there with write32 from bytes.h; the cases use it for
// BMP header fields such as the width at offset 18 and the pixel data offset at 10.
Bytes with32(Bytes file, size_t at, uint32_t value) {
  write32(file, at, value);
  return file;
}

// Raw PNG rows for 8-bit RGBA: each row is a filter type byte and then 4 bytes a pixel, all zero,
// so every row has filter type 0. For 3 x 2 this gives 2 * (1 + 12) = 26 bytes, the count the
// refused cases name.
Bytes rgbaScanlines(uint32_t width, uint32_t height) {
  return Bytes(size_t{height} * (1 + 4 * size_t{width}), 0);
}

// Puts the signature before the given chunks and adds nothing else, so a case may leave out IDAT
// or IEND or put chunks in any order.
Bytes png(std::initializer_list<Bytes> chunks) {
  Bytes file = kPngSignatureBytes;
  for (const Bytes& chunk : chunks) file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}

TEST(SplashImage, AcceptsWholeImagesOfEachFormat) {
  // Interlaced 3 x 3 RGBA: the passes 1, 4, 5, 6 and 7 hold 1x1, 1x1, 2x1, 1x2 and 3x1 pixels,
  // 5 + 5 + 9 + 10 + 13 = 42 bytes with their filter type bytes.
  Bytes interlaced(42, 0);
  // Indexed, 2 bits a pixel, 5 x 2: two rows of a filter byte and 2 bytes, then a palette of 4.
  Bytes paletteColours(12, 0x80);
  // 4 x 2 RGBA is 2 * 17 = 34 raw bytes. Its zlib stream is split after 5 bytes into head and
  // tail, so one case carries it over separate IDAT chunks that the checker must join before
  // inflating.
  Bytes scanlines = rgbaScanlines(4, 2);
  Bytes zlibStream = zlibCompressed(scanlines);
  Bytes head(zlibStream.begin(), zlibStream.begin() + 5), tail(zlibStream.begin() + 5, zlibStream.end());
  // A row of 2 RGBA pixels is 1 + 8 = 9 bytes, so row * 9 is each row's filter byte; the five rows
  // get filter types 0 to 4.
  Bytes rowsWithFilters = rgbaScanlines(2, 5);
  for (size_t row = 0; row < 5; ++row) rowsWithFilters[row * 9] = static_cast<uint8_t>(row);
  // A file exactly kLargestSplashFile long is still accepted; the refused table checks one byte
  // more.
  Bytes eightMiB = rgbaPng(4, 4);
  eightMiB.resize(kLargestSplashFile, 0);  // bytes after IEND are not part of the image

  struct Case { const char* what; Bytes file; SplashFormat format; uint32_t width, height; };
  // The BMP with height -4 is top-down and is reported as 4 high. In the progressive JPEG, the
  // scan data holds a stuffed 0xFF 0x00 and a restart marker 0xFF 0xD0, and a lone 0xFF fill byte
  // comes before the second scan's marker.
  const Case cases[] = {
      {"PNG, RGBA", rgbaPng(3, 2), SplashFormat::png, 3, 2},
      {"PNG, the largest", rgbaPng(2048, 2048), SplashFormat::png, 2048, 2048},
      {"PNG, a file of 8 MiB", eightMiB, SplashFormat::png, 4, 4},
      {"PNG, each filter type", png({ihdr(2, 5), idat(rowsWithFilters), iend()}), SplashFormat::png, 2, 5},
      {"PNG, interlaced", png({ihdr(3, 3, 8, 6, 1), idat(interlaced), iend()}), SplashFormat::png, 3, 3},
      {"PNG, indexed with its palette", png({ihdr(5, 2, 2, 3), pngChunk("PLTE", paletteColours), idat(Bytes(6, 0)), iend()}),
       SplashFormat::png, 5, 2},
      {"PNG, grey and alpha of 16 bits", png({ihdr(1, 1, 16, 4), idat(Bytes(5, 0)), iend()}), SplashFormat::png, 1, 1},
      {"PNG, the stream over three IDAT chunks, one empty, and ancillary chunks",
       png({ihdr(4, 2), pngChunk("tEXt", {'a', 0, 'b'}), pngChunk("IDAT", head), pngChunk("IDAT", {}),
            pngChunk("IDAT", tail), pngChunk("zzZz", {1}), iend()}),
       SplashFormat::png, 4, 2},
      {"BMP, 24 bits, bottom-up", bmpFile(3, 2, 24), SplashFormat::bmp, 3, 2},
      {"BMP, 32 bits with bit fields, top-down", bmpFile(5, -4, 32, 3), SplashFormat::bmp, 5, 4},
      {"BMP, 32 bits, header of 124 bytes", bmpFile(2048, 1, 32, 0, 124), SplashFormat::bmp, 2048, 1},
      {"BMP, 8 bits, core header", bmpFile(7, 3, 8, 0, 12), SplashFormat::bmp, 7, 3},
      {"BMP, 1 bit", bmpFile(9, 2, 1), SplashFormat::bmp, 9, 2},
      {"BMP, RLE8", bmpFile(6, 3, 8, 1), SplashFormat::bmp, 6, 3},
      {"JPEG, baseline", greyJpeg(), SplashFormat::jpeg, 16, 8},
      {"JPEG, progressive in two scans with tables between, fill bytes, restart markers and stuffed bytes",
       joined({kJpegStartBytes, jpegTables(), sof(0xC2, 2048, 1), sos(), {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56},
               jpegTables(), {0xFF}, sos(), {0x78}, kJpegEndBytes}),
       SplashFormat::jpeg, 2048, 1},
      {"JPEG, bytes after EOI", joined({greyJpeg(), {0, 0, 'x'}}), SplashFormat::jpeg, 16, 8},
  };
  // SCOPED_TRACE tags any failure with the case's name, and a failed check also prints the error
  // the checker gave.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SplashImage image;
    std::string error;
    EXPECT_TRUE(checkSplashImage(c.file, image, error)) << error;
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
}

TEST(SplashImage, RefusesDamagedUnknownAndOversizedFilesSayingWhy) {
  const Bytes good = rgbaPng(3, 2);
  // IHDR takes 4 length bytes, 4 name bytes, 13 data bytes and a 4-byte CRC, 25 in all, so IDAT
  // starts at byte 33 and its zlib data at idatAt + 8; idatAt + 10 is the third byte of that data,
  // whose change the CRC catches.
  const size_t idatAt = 8 + 25;  // after the signature and IHDR
  Bytes tooLarge = rgbaPng(4, 4);
  // One byte over the limit, which the message reports as 8388609 bytes.
  tooLarge.resize(kLargestSplashFile + 1, 0);
  // One byte short of and one byte over the 26 bytes that 3 x 2 RGBA rows need.
  Bytes shortData = rgbaScanlines(3, 2), longData = rgbaScanlines(3, 2);
  shortData.pop_back();
  longData.push_back(0);
  Bytes badFilter = rgbaScanlines(3, 2);
  // Each row is 1 + 3 * 4 = 13 bytes, so index 13 begins the second row; 5 lies past the known
  // filter types 0 to 4.
  badFilter[13] = 5;  // the second row's filter type

  // A damage message is one of these prefixes, the reason and a closing parenthesis; size, format
  // and unsupported-coding messages stand alone. For BMP, offsets 10, 14, 18, 26, 28, 30 and 46
  // hold the pixel data offset, info header size, width, planes, bit count, compression and colour
  // count.
  const std::string damagedPng = "is a damaged PNG image (", damagedBmp = "is a damaged bitmap (",
                    damagedJpeg = "is a damaged JPEG image (";
  // For bmpFile(3, 2, 24), a row is (72 + 31) / 32 * 4 = 12 bytes, so the pixels take 24 bytes
  // after the 54 header bytes, 78 in all. A cut at 71 leaves 17 of them, an offset of 60 puts
  // their end at 84, past the file, and an offset of 40 lies inside the 54 bytes of headers.
  struct Case { const char* what; Bytes file; std::string error; };
  // The cuts of good count from its end. IEND is the last 12 bytes, so removing 12 loses it whole,
  // removing 6 stops inside its 8-byte header, and removing 20 stops in IDAT's last data byte and
  // CRC. 3 x 3 read as not interlaced needs 3 * 13 = 39 bytes, fewer than the 42 given. greyJpeg
  // cut at 30 stops inside the quantisation table segment FFDB, which starts at byte 20 after SOI
  // and the 18-byte APP0 segment. The wrong-length frame header names 2 components but carries the
  // bytes of 1.
  const Case cases[] = {
      {"empty", {}, "is empty"},
      {"over 8 MiB", tooLarge, "is 8388609 bytes, larger than a splash image may be (at most 8 MiB)"},
      {"a GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
       "is not a PNG, BMP or JPEG image (told by its first bytes, whatever its name)"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "is not a PNG, BMP or JPEG image (told by its first bytes, whatever its name)"},
      {"a PNG signature with a wrong byte", withByte(good, 7, 0),
       "is not a PNG, BMP or JPEG image (told by its first bytes, whatever its name)"},
      // PNG
      {"PNG, 2049 wide", rgbaPng(2049, 1),
       "is an image of 2049 x 1 pixels, larger than a splash image may be (at most 2048 x 2048)"},
      {"PNG, 4096 high", png({ihdr(1, 4096), iend()}),
       "is an image of 1 x 4096 pixels, larger than a splash image may be (at most 2048 x 2048)"},
      {"PNG, no width", png({ihdr(0, 5), iend()}), "is an image of 0 x 5 pixels: it has no pixels to show"},
      {"PNG, cut inside IDAT", cut(good, good.size() - 20), damagedPng + "it ends inside chunk IDAT)"},
      {"PNG, cut before IEND", cut(good, good.size() - 12), damagedPng + "it has no IEND chunk: the file is cut short)"},
      {"PNG, cut inside a chunk header", cut(good, good.size() - 6), damagedPng + "it ends inside a chunk header)"},
      {"PNG, only the signature", kPngSignatureBytes, damagedPng + "it has no IEND chunk: the file is cut short)"},
      {"PNG, a byte of IDAT changed", withByte(good, idatAt + 10, good[idatAt + 10] ^ 0x40),
       damagedPng + "the CRC of chunk IDAT does not match)"},
      {"PNG, a wrong IHDR CRC", png({pngChunk("IHDR", Bytes(13, 1), true), iend()}),
       damagedPng + "the CRC of chunk IHDR does not match)"},
      {"PNG, IHDR not first", png({pngChunk("tEXt", {'a', 0}), ihdr(3, 2), idat(rgbaScanlines(3, 2)), iend()}),
       damagedPng + "IHDR is not its first chunk)"},
      {"PNG, 4 bits with colour type 6", png({ihdr(3, 2, 4, 6), iend()}),
       damagedPng + "bit depth 4 is not allowed with colour type 6)"},
      {"PNG, colour type 5", png({ihdr(3, 2, 8, 5), iend()}), damagedPng + "bit depth 8 is not allowed with colour type 5)"},
      {"PNG, interlace method 2", png({ihdr(3, 2, 8, 6, 2), iend()}),
       damagedPng + "its IHDR chunk names an unknown compression, filter or interlace method)"},
      {"PNG, a chunk name of digits", png({ihdr(3, 2), pngChunk("ID4T", {}), iend()}),
       damagedPng + "a chunk's name is not four letters)"},
      {"PNG, no IDAT", png({ihdr(3, 2), iend()}), damagedPng + "it has no image data (IDAT))"},
      {"PNG, one byte short", png({ihdr(3, 2), idat(shortData), iend()}),
       damagedPng + "its image data does not inflate to the 26 bytes its header implies)"},
      {"PNG, one byte over", png({ihdr(3, 2), idat(longData), iend()}),
       damagedPng + "its image data inflates to more than the 26 bytes its header implies)"},
      {"PNG, interlaced data read as not", png({ihdr(3, 3, 8, 6, 0), idat(Bytes(42, 0)), iend()}),
       damagedPng + "its image data inflates to more than the 39 bytes its header implies)"},
      {"PNG, filter type 5", png({ihdr(3, 2), idat(badFilter), iend()}),
       damagedPng + "a row of its image data has the unknown filter type 5)"},
      {"PNG, IDAT not zlib", png({ihdr(3, 2), pngChunk("IDAT", rgbaScanlines(3, 2)), iend()}),
       damagedPng + "its image data is not a valid zlib stream)"},
      {"PNG, indexed without a palette", png({ihdr(5, 2, 2, 3), idat(Bytes(6, 0)), iend()}),
       damagedPng + "it is indexed but has no palette before its image data)"},
      {"PNG, an unknown critical chunk", png({ihdr(3, 2), pngChunk("ABCD", {}), idat(rgbaScanlines(3, 2)), iend()}),
       damagedPng + "it holds the unknown critical chunk ABCD)"},
      {"PNG, IDAT chunks apart", png({ihdr(3, 2), idat({}), pngChunk("tEXt", {'a', 0}), idat(rgbaScanlines(3, 2)), iend()}),
       damagedPng + "its IDAT chunks are not one after the other)"},
      {"PNG, IEND with data", png({ihdr(3, 2), idat(rgbaScanlines(3, 2)), pngChunk("IEND", {0})}),
       damagedPng + "its IEND chunk is not empty)"},
      // BMP
      {"BMP, 2049 wide", bmpFile(2049, 1, 24),
       "is an image of 2049 x 1 pixels, larger than a splash image may be (at most 2048 x 2048)"},
      {"BMP, 3000 high, top-down", bmpFile(1, -3000, 32),
       "is an image of 1 x 3000 pixels, larger than a splash image may be (at most 2048 x 2048)"},
      {"BMP, no height", bmpFile(4, 0, 24), "is an image of 4 x 0 pixels: it has no pixels to show"},
      {"BMP, negative width", with32(bmpFile(4, 2, 24), 18, static_cast<uint32_t>(-4)), damagedBmp + "its width is negative)"},
      {"BMP, pixel data cut", cut(bmpFile(3, 2, 24), 14 + 40 + 12 + 5), damagedBmp + "its pixel data lies outside the file)"},
      {"BMP, pixel data moved past the end", with32(bmpFile(3, 2, 24), 10, 60), damagedBmp + "its pixel data lies outside the file)"},
      {"BMP, only the file header", cut(bmpFile(3, 2, 24), 14), damagedBmp + "it ends inside its headers)"},
      {"BMP, info header cut", cut(bmpFile(3, 2, 24), 30), damagedBmp + "it ends inside its headers)"},
      {"BMP, an info header of 20 bytes", withByte(bmpFile(3, 2, 24), 14, 20),
       damagedBmp + "its info header of 20 bytes is of no known kind)"},
      {"BMP, 2 planes", withByte(bmpFile(3, 2, 24), 26, 2), damagedBmp + "it has 2 planes instead of 1)"},
      {"BMP, 12 bits", withByte(bmpFile(3, 2, 24), 28, 12), damagedBmp + "its bit count 12 is not 1, 4, 8, 16, 24 or 32)"},
      {"BMP, RLE8 top-down", bmpFile(6, -3, 8, 1), damagedBmp + "its compression 1 does not fit its bit count 8 and top-down rows)"},
      {"BMP, bit fields at 24 bits", bmpFile(3, 2, 24, 3), damagedBmp + "its compression 3 does not fit its bit count 24)"},
      {"BMP, a PNG inside", withByte(bmpFile(3, 2, 24), 30, 5),
       "is a bitmap of compression 5, which Windows does not show; save it uncompressed"},
      {"BMP, more colours than 8 bits hold", with32(bmpFile(3, 2, 8), 46, 300), damagedBmp + "it names 300 colours for 8 bits a pixel)"},
      {"BMP, colour table cut", cut(bmpFile(3, 2, 8), 14 + 40 + 100), damagedBmp + "its colour table lies outside the file)"},
      {"BMP, pixel data inside the headers", withByte(bmpFile(3, 2, 24), 10, 40),
       damagedBmp + "its pixel data would start inside its headers)"},
      // JPEG
      {"JPEG, 4000 wide", joined({kJpegStartBytes, sof(0xC0, 4000, 8), sos(), {0}, kJpegEndBytes}),
       "is an image of 4000 x 8 pixels, larger than a splash image may be (at most 2048 x 2048)"},
      {"JPEG, no height", joined({kJpegStartBytes, sof(0xC0, 16, 0), sos(), {0}, kJpegEndBytes}),
       "is an image of 16 x 0 pixels: it has no pixels to show"},
      {"JPEG, without EOI", cut(greyJpeg(), greyJpeg().size() - 2), damagedJpeg + "it ends before its EOI marker: the file is cut short)"},
      {"JPEG, cut inside a segment", cut(greyJpeg(), 30), damagedJpeg + "it ends inside segment FFDB)"},
      {"JPEG, SOI alone", {0xFF, 0xD8, 0xFF}, damagedJpeg + "it ends before its EOI marker: the file is cut short)"},
      {"JPEG, lossless", joined({kJpegStartBytes, sof(0xC3, 16, 8), sos(), {0}, kJpegEndBytes}),
       "is a JPEG image of a coding Windows does not show (frame marker FFC3); save it as a baseline or progressive JPEG"},
      {"JPEG, arithmetic coding", joined({kJpegStartBytes, sof(0xC9, 16, 8), sos(), {0}, kJpegEndBytes}),
       "is a JPEG image of a coding Windows does not show (frame marker FFC9); save it as a baseline or progressive JPEG"},
      {"JPEG, scan before the frame", joined({kJpegStartBytes, sos(), {0}, sof(0xC0, 16, 8), kJpegEndBytes}),
       damagedJpeg + "a scan comes before the frame header)"},
      {"JPEG, no scan", joined({kJpegStartBytes, sof(0xC0, 16, 8), kJpegEndBytes}), damagedJpeg + "it has no scan before its EOI marker)"},
      {"JPEG, two frames", joined({kJpegStartBytes, sof(0xC0, 16, 8), sof(0xC0, 16, 8), sos(), {0}, kJpegEndBytes}),
       damagedJpeg + "it has two frame headers)"},
      {"JPEG, a frame header of the wrong length", joined({kJpegStartBytes, jpegSegment(0xC0, {8, 0, 8, 0, 16, 2, 1, 0x11, 0}),
                                                           sos(), {0}, kJpegEndBytes}),
       damagedJpeg + "its frame header's length does not match its components)"},
      {"JPEG, a length of 1", joined({kJpegStartBytes, {0xFF, 0xE0, 0, 1}, kJpegEndBytes}),
       damagedJpeg + "segment FFE0 has a length below 2)"},
      {"JPEG, no marker after a segment", joined({kJpegStartBytes, jpegSegment(0xE0, {1}), {0x12}, kJpegEndBytes}),
       damagedJpeg + "a segment does not start with a marker at byte 7)"},
      {"JPEG, a second SOI", joined({kJpegStartBytes, kJpegStartBytes, kJpegEndBytes}),
       damagedJpeg + "it holds the marker FFD8 out of place)"},
  };
  // EXPECT_EQ compares the whole message, so its wording and numbers must match exactly; byte 7,
  // for example, is the offset just past SOI (2 bytes) and a 5-byte segment.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SplashImage image;
    std::string error;
    EXPECT_FALSE(checkSplashImage(c.file, image, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace koru::pack
