/*
 * Pins the edge cases of the text helpers, the message table and the path helpers in table-driven
 * gtest cases. SCOPED_TRACE labels each case with its input as UTF-8, so a failure names the input
 * that broke.
 */
#include "support/text.h"

#include <gtest/gtest.h>

#include "support/messages.h"
#include "support/paths.h"

namespace koru {
namespace {

TEST(SplitAtSeparator, KeepsEmptyPiecesButNoneAfterATrailingSeparator) {
  struct Case {
    TextView text;
    TextList pieces;
  };
  // ";" gives one empty piece and no piece after the trailing separator, while "" gives no pieces
  // at all.
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"1.6;;1.7;", {u"1.6", u"", u"1.7"}},
      {u";a", {u"", u"a"}},
      {u";", {u""}},
      {u"a;b", {u"a", u"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    EXPECT_EQ(splitAtSeparator(c.text, u";"), c.pieces);
  }
}

TEST(FormatText, FillsTextAndNumberDirectives) {
  // The -5 checks that %d writes a sign; the int32_t braces select the number constructor of
  // FormatArgument.
  EXPECT_EQ(formatText(u"Windows exception: %s (errno = %d).\n", {u"x", int32_t{-5}}),
            u"Windows exception: x (errno = -5).\n");
  EXPECT_EQ(formatText(u"%d%%", {int32_t{2147483647}}), u"2147483647%");
  EXPECT_EQ(formatText(u"a %s b", {}), u"a %s b");
}

TEST(DecimalText, WritesTheWholeRangeOfBothKinds) {
  // The smallest int64 is written as -9223372036854775807 - 1 because the positive literal does
  // not fit; this case exercises the unsigned negation path.
  EXPECT_EQ(decimalText(int64_t{-9223372036854775807 - 1}), u"-9223372036854775808");
  EXPECT_EQ(decimalText(uint64_t{18446744073709551615u}), u"18446744073709551615");
  EXPECT_EQ(decimalText(uint64_t{0}), u"0");
}

TEST(Utf8, RoundTripsTextOutsideTheBasicPlane) {
  // U+1F600 is a surrogate pair in UTF-16 and four bytes in UTF-8, so this exercises the longest
  // encoding in both directions.
  Text text = u"a\u00e9\u20ac\U0001F600";
  EXPECT_EQ(fromUtf8(toUtf8(text)), text);
  EXPECT_EQ(toUtf8(text), "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
}

TEST(EqualsIgnoreCase, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(equalsIgnoreCase(u"YES", u"yes"));
  // U+00C9 and U+00E9 differ only in case outside ASCII, so they must not match.
  EXPECT_FALSE(equalsIgnoreCase(u"\u00c9", u"\u00e9"));
  EXPECT_FALSE(equalsIgnoreCase(u"yes ", u"yes"));
}

TEST(SplitArguments, CutsAtBlanksAndQuotes) {
  struct Case {
    TextView text;
    TextList tokens;
  };
  // These cases show that quotes group only at a token's start, that there is no escape character,
  // and that a leading blank produces an empty token.
  const Case cases[] = {
      {u"", {}},
      {u"a \"b c\" d", {u"a", u"b c", u"d"}},
      {u"\"\" x", {u"", u"x"}},
      {u"-Dx=\"a b\"", {u"-Dx=\"a", u"b\""}},
      {u"\"abc\"def", {u"abc", u"def"}},
      {u"\"abc", {u"abc"}},
      {u"x \"", {u"x", u""}},
      {u"a\tb", {u"a\tb"}},
      {u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
      {u" a", {u"", u"a"}},
      {u"a   b  ", {u"a", u"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    EXPECT_EQ(splitArguments(c.text), c.tokens);
  }
}

TEST(Messages, KeepTheirTextsWordForWord) {
  EXPECT_EQ(loadMessage(210), u"Main class was not specified in INI file.");
  EXPECT_NE(loadMessage(206).find(u"Please  download and install a JRE with a server JVM (%s)"),
            Text::npos);
  EXPECT_NE(loadMessage(207).find(u"Please  download and install a JRE (%s) from:"), Text::npos);
  // 201 and 233 sit just outside the table and must give empty texts.
  EXPECT_EQ(loadMessage(201), u"");
  EXPECT_EQ(formatMessage(231, {u"C:\\jre\\bin\\server\\jvm.dll", u"ARM64"}),
            u"Cannot load Java VM library: C:\\jre\\bin\\server\\jvm.dll is built for ARM64; "
            u"only x64 and x86 libraries can be used.\n");
  EXPECT_EQ(loadMessage(232),
            u"The main class is in module %s, which needs Java 9 or later; the Java runtime found "
            u"is older.\n");
  EXPECT_EQ(loadMessage(233), u"");
  // Messages feed each other here: the texts of ids 213 and 228 fill the two %s of 203.
  EXPECT_EQ(formatMessage(203, {loadMessage(213), loadMessage(228)}),
            u"JNI exception: failed to create the Java VM\nReason: not enough memory.\n");
}

TEST(PathComponents, SplitRootFoldersAndFileName) {
  struct Case {
    TextView path;
    TextList components;
  };
  // A leading backslash yields no empty first component, while \\?\C: and \\server stay whole as
  // the first component.
  const Case cases[] = {
      {u"C:\\logs\\app\\out.log", {u"C:", u"logs", u"app", u"out.log"}},
      {u"\\\\?\\C:\\logs\\out.log", {u"\\\\?\\C:", u"logs", u"out.log"}},
      {u"\\\\server\\share\\logs\\out.log", {u"\\\\server", u"share", u"logs", u"out.log"}},
      {u"logs\\out.log", {u"logs", u"out.log"}},
      {u"\\logs\\sub\\out.log", {u"logs", u"sub", u"out.log"}},
      {u"out.log", {u"out.log"}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.path));
    EXPECT_EQ(splitPathComponents(c.path), c.components);
  }
}

TEST(StripPathComponents, CutsAsFarAsBackslashesAllow) {
  // A count of 3 removes jvm.dll, server and bin; with too few backslashes, as in bin\jvm.dll, the
  // first component stays.
  EXPECT_EQ(stripPathComponents(u"C:\\J\\bin\\server\\jvm.dll", 3), u"C:\\J");
  EXPECT_EQ(stripPathComponents(u"C:\\J\\bin\\server\\jvm.dll", 2), u"C:\\J\\bin");
  EXPECT_EQ(stripPathComponents(u"bin\\jvm.dll", 3), u"bin");
  EXPECT_EQ(stripPathComponents(u"", 3), u"");
}

}  // namespace
}  // namespace koru
