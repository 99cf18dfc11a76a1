/*
 * Checks that makeBuiltInSettingsText gives the exact expected text and that the launcher's
 * settings reader, fed that text, answers with the packer's entries and the file's others. It also
 * checks that decodeSettingsFile accepts UTF-8 and UTF-16LE settings files and refuses other text
 * with a message naming the fault and its line. lookup is the bridge: it parses the made text with
 * SettingsOverlay and reads one value, so the expectations go through the reader and not only
 * through the string.
 */
#include "settings_text/settings_text.h"

#include <gtest/gtest.h>

#include "settings/settings_store.h"

namespace koru::pack {
namespace {

// What the launcher's built-in table answers for a text the packer made.
Text lookup(const Text& text, TextView section, TextView key) {
  SettingsOverlay overlay;
  overlay.parseSettingsText(text);
  // Starts as a marker that no expected value equals.
  Text value = u"<absent>";
  overlay.readValue(section, key, value);
  return value;
}

TEST(BuiltInSettingsText, PutsTheSetEntriesWhereTheyWinAndKeepsTheRest) {
  struct Case {
    const char* what;
    Text file;
    Text mainClass;
    Text text;  // the whole expected text
  };
  // Each case gives the whole expected text, so line ends, order and the kept lines are all
  // checked at once.
  const Case cases[] = {
      {"no file", u"", u"com.example.App",
       u"[Application]\r\nEmbedded Jar=Yes\r\n[Java Runtime Environment]\r\nMain Class=com.example.App\r\n"},
      {"no file and no main class", u"", u"", u"[Application]\r\nEmbedded Jar=Yes\r\n"},
      {"LF line ends, main class over the file's", u"[Java Runtime Environment]\nMain Class=Old\nJRE Path=rt\n",
       u"New",
       u"[Java Runtime Environment]\r\nMain Class=New\r\nMain Class=Old\r\nJRE Path=rt\r\n"
       u"[Application]\r\nEmbedded Jar=Yes\r\n"},
      {"lone CR, CR LF and a byte-order mark; the first of two sections takes the entry",
       u"\uFEFF[Application]\rCmd=x\r\n[Application]\r\nEmbedded Jar=No\r\n", u"",
       u"[Application]\r\nEmbedded Jar=Yes\r\nCmd=x\r\n[Application]\r\nEmbedded Jar=No\r\n"},
      {"a section of another case or with inner blanks is another section",
       u"[application]\r\nCmd=a\r\n[ Application ]\r\nCmd=b\r\n  [Application]  \r\nCmd=c", u"",
       u"[application]\r\nCmd=a\r\n[ Application ]\r\nCmd=b\r\n  [Application]  \r\nEmbedded Jar=Yes\r\nCmd=c\r\n"},
  };
  // SCOPED_TRACE puts the case's `what` into any failure message from this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text text = makeBuiltInSettingsText(c.file, c.mainClass);
    // Compared as UTF-8 strings so a mismatch prints as readable text.
    EXPECT_EQ(toUtf8(text), toUtf8(c.text));
    // "Embedded Jar" is set in every case, so the reader's answer is checked in each one, even
    // where the file had "Embedded Jar=No".
    EXPECT_EQ(lookup(text, u"Application", u"Embedded Jar"), u"Yes");
    if (!c.mainClass.empty()) {
      EXPECT_EQ(lookup(text, u"Java Runtime Environment", u"Main Class"), c.mainClass);
    }
  }
}

// A file with a comment line, several sections and a key already in place: only the packer's keys
// change what the reader answers.
TEST(BuiltInSettingsText, LeavesTheFilesOtherEntriesAnswering) {
  Text file = u"; a comment\n[Java Runtime Environment]\nMain Class=Old\nVirtual Machine Parameters=-Xmx1g\n"
              u"[Application]\nCmd=--flag\n[Class Path]\nClass Path=\\lib\\*.jar\n";
  Text text = makeBuiltInSettingsText(file, u"New");
  EXPECT_EQ(lookup(text, u"Java Runtime Environment", u"Main Class"), u"New");
  EXPECT_EQ(lookup(text, u"Java Runtime Environment", u"Virtual Machine Parameters"), u"-Xmx1g");
  EXPECT_EQ(lookup(text, u"Application", u"Cmd"), u"--flag");
  EXPECT_EQ(lookup(text, u"Application", u"Embedded Jar"), u"Yes");
  // A value with backslashes and '*' comes back unchanged.
  EXPECT_EQ(lookup(text, u"Class Path", u"Class Path"), u"\\lib\\*.jar");
}

TEST(SettingsFile, DecodesUtf8AndUtf16AndRejectsOtherText) {
  std::string error;
  Text text;
  // The three mark bytes are dropped and C3 A4 decodes to U+00E4.
  ASSERT_TRUE(decodeSettingsFile(Bytes{0xEF, 0xBB, 0xBF, 'a', '=', 0xC3, 0xA4}, text, error)) << error;
  EXPECT_EQ(text, u"a=\u00e4");
  // With the FF FE mark each byte pair is one unit; E4 00 is U+00E4.
  ASSERT_TRUE(decodeSettingsFile(Bytes{0xFF, 0xFE, 'a', 0, '=', 0, 0xE4, 0}, text, error)) << error;
  EXPECT_EQ(text, u"a=\u00e4");
  // A four-byte sequence is accepted and becomes the two units of U+1F600.
  ASSERT_TRUE(decodeSettingsFile(Bytes{0xF0, 0x9F, 0x98, 0x80}, text, error)) << error;
  EXPECT_EQ(text, u"\U0001F600");
  struct Case { const char* what; Bytes file; const char* message; };
  const Case cases[] = {
      {"Windows-1252 on line 2", Bytes{'a', '\n', 'b', '=', 0xE4, '\n'}, "not UTF-8 text (line 2)"},
      {"cut sequence", Bytes{'a', 0xC3}, "not UTF-8 text (line 1)"},
      {"overlong", Bytes{0xC0, 0xAF}, "not UTF-8"},
      {"surrogate", Bytes{0xED, 0xA0, 0x80}, "not UTF-8"},
      {"odd UTF-16", Bytes{0xFF, 0xFE, 'a'}, "odd number of bytes"},
      // The launcher would stop reading at the zero and lose the rest.
      {"zero in UTF-8", Bytes{'a', '\n', 'b', 0, 'c'}, "holds a zero character (line 2)"},
      {"zero in UTF-16", Bytes{0xFF, 0xFE, 'a', 0, 0, 0}, "holds a zero character (line 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only part of the message is checked, so its wording around the part may change.
    EXPECT_FALSE(decodeSettingsFile(c.file, text, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Two units give four bytes, low byte first, with no mark or terminator.
  EXPECT_EQ(utf16leBytes(u"a\u00e4"), (Bytes{'a', 0, 0xE4, 0}));
}

}  // namespace
}  // namespace koru::pack
