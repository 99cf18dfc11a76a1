/*
 * Checks which bytes and pixel sizes a splash image may have, and where placeSplash puts the
 * window for various DPIs, work areas and oversized images.
 */
#include "ui/splash_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koru {
namespace {

bool accepted(const std::string& bytes) {
  return splashImageAccepted(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Only the leading signature counts: a two-byte "BM" passes, while a PNG signature that is short
// by one byte, or altered, fails.
TEST(SplashImage, AcceptsPngBmpAndJpegBySignatureAlone) {
  struct Case {
    std::string bytes;
    bool accepted;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8) + "rest", true},
      {"BM", true},
      {std::string("\xff\xd8\xff\xe0", 4), true},
      {std::string("\x89PNG\r\n\x1a", 7), false},  // cut short
      {std::string("\x89PNG\n\n\x1a\n", 8), false},  // a PNG mangled by a text transfer
      {"GIF89a", false},
      {std::string("\0\0\1\0", 4), false},  // an icon
      {"bm", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(accepted(c.bytes), c.accepted) << testing::PrintToString(c.bytes);
  EXPECT_FALSE(splashImageAccepted(nullptr, 0));
}

// A single buffer one byte over the limit is passed at two sizes, so exactly kLargestSplashFile
// passes and one more byte fails.
TEST(SplashImage, FileOfEightMebibytesAtMost) {
  std::vector<uint8_t> bytes(kLargestSplashFile + 1, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  EXPECT_TRUE(splashImageAccepted(bytes.data(), kLargestSplashFile));
  EXPECT_FALSE(splashImageAccepted(bytes.data(), kLargestSplashFile + 1));
}

// Each side is tested at its bounds, 0 and 1 at the low end and 2048 and 2049 at the high end,
// with the other side held valid.
TEST(SplashImage, SidesOfOneTo2048Pixels) {
  EXPECT_TRUE(splashSizeAccepted(1, 1));
  EXPECT_TRUE(splashSizeAccepted(2048, 2048));
  EXPECT_FALSE(splashSizeAccepted(0, 10));
  EXPECT_FALSE(splashSizeAccepted(10, 0));
  EXPECT_FALSE(splashSizeAccepted(2049, 10));
  EXPECT_FALSE(splashSizeAccepted(10, 2049));
}

// At 150%, 200x101 rounds to 300x152 and centres at ((1920-300)/2, (1040-152)/2) = (810, 444). At
// 200%, 600x400 left of the primary sits at -2560 + 980 = -1580. For "too tall", 600x750 in
// 1000x600 gives 600*600 < 750*1000, so the height is cut: width 600*600/750 = 480, left 260. For
// the sliver, a height of 100/2048 rounds down to 0 and is kept at 1, so its top is 49.
TEST(PlaceSplash, ScalesForTheDpiShrinksToTheWorkAreaAndCentres) {
  struct Case {
    const char* what;
    SplashRect area;
    uint32_t width, height, dpi;
    SplashRect expected;
  } cases[] = {
      {"96 DPI: as it is, centred", {0, 0, 1024, 768}, 200, 100, 96, {412, 334, 200, 100}},
      {"a dpi of 0 counts as 96", {0, 0, 1024, 768}, 200, 100, 0, {412, 334, 200, 100}},
      {"150%", {0, 0, 1920, 1040}, 200, 101, 144, {810, 444, 300, 152}},
      {"200% on a monitor left of the primary", {-2560, 0, 2560, 1400}, 300, 200, 192, {-1580, 500, 600, 400}},
      {"work area below a taskbar at the top", {0, 40, 800, 560}, 100, 100, 96, {350, 270, 100, 100}},
      {"too wide: cut to the width", {0, 0, 1000, 800}, 2000, 400, 96, {0, 300, 1000, 200}},
      {"too tall after scaling: cut to the height", {0, 0, 1000, 600}, 400, 500, 144, {260, 0, 480, 600}},
      {"a sliver keeps one pixel", {0, 0, 100, 100}, 2048, 1, 96, {0, 49, 100, 1}},
      {"odd leftovers go right and down", {0, 0, 101, 101}, 10, 10, 96, {45, 45, 10, 10}},
  };
  // SCOPED_TRACE labels any failure with the case's description, since the four fields are
  // compared one at a time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SplashRect place = placeSplash(c.area, c.width, c.height, c.dpi);
    EXPECT_EQ(place.left, c.expected.left);
    EXPECT_EQ(place.top, c.expected.top);
    EXPECT_EQ(place.width, c.expected.width);
    EXPECT_EQ(place.height, c.expected.height);
  }
}

}  // namespace
}  // namespace koru
