// The contract of ProfileFile as a table of INI files and lookups, shared by the native unit test
// (against the in-memory reader over the native stand-in) and tests/e2e/win/profile_probe.cpp,
// which runs under Wine and holds every row against the real GetPrivateProfileStringW.
#pragma once

#include <cstdint>
#include <vector>

#include "support/text.h"

namespace koru {

// The encoding in which profileCaseBytes writes a case's file: ansi goes through the caller's
// converter with no byte-order mark, and each of the other three starts with its byte-order mark.
enum class ProfileEncoding { ansi, utf8, utf16le, utf16be };

// One row of the table: a file, one lookup of a section and key in it, and the value that lookup
// must give.
struct ProfileCase {
  const char* name;
  ProfileEncoding encoding;
  // The file's text as UTF-16 units; profileCaseBytes turns it into bytes in `encoding`.
  Text content;
  Text section;
  Text key;
  Text expected;  // the value read in full: the buffer doubled while the value may be cut
};

inline std::vector<ProfileCase> profileCases() {
  // The lengths sit on the buffer rule of IniSettingsStore::fileValue, which starts at 256 and
  // reads again with twice the room while the count is size - 1. A value of 254 units fits the
  // first read, 255 answers 255 and needs 512, and 511 answers 511 of 512 and needs 1024.
  const Text x254(254, u'x');
  const Text x255(255, u'x');
  const Text x256(256, u'x');
  const Text x511(511, u'x');
  const ProfileEncoding ansi = ProfileEncoding::ansi;
  return {
      {"plain", ansi, u"[S]\r\nk=v\r\n", u"S", u"k", u"v"},
      {"names ignore case", ansi, u"[Java Runtime Environment]\r\nMain Class=a.B\r\n",
       u"java runtime ENVIRONMENT", u"MAIN class", u"a.B"},
      {"blanks around names are trimmed, also in the request", ansi,
       u"  [S]  \r\n  Main Class  =  v w \t\r\n", u" S ", u"\tMain Class ", u"v w"},
      {"inner blanks of a name count", ansi, u"[S]\r\nMain  Class=v\r\n", u"S", u"Main Class", u""},
      {"blanks inside the brackets are trimmed", ansi, u"[ S\t]\r\nk=v\r\n", u"S", u"k", u"v"},
      {"Ctrl-Z is white space", ansi, u"[S]\r\nk=\x1Av\x1A\r\n", u"S", u"k", u"v"},
      {"the value keeps every further =", ansi, u"[S]\r\nk = a=b =\r\n", u"S", u"k", u"a=b ="},
      {"empty value", ansi, u"[S]\r\nk=\r\nk=later\r\n", u"S", u"k", u""},
      {"a key without = hides a later one", ansi, u"[S]\r\nk\r\nk=later\r\n", u"S", u"k", u""},
      {"the first of duplicate keys", ansi, u"[S]\r\nk=first\r\nK=second\r\n", u"S", u"k", u"first"},
      {"only the first of duplicate sections", ansi, u"[S]\r\nk=v\r\n[s]\r\nj=w\r\n", u"S", u"j", u""},
      {"keys before any section belong to none", ansi, u"k=v\r\n[S]\r\n", u"S", u"k", u""},
      {"a comment-like line is a key like any other", ansi, u"[S]\r\n;k=note\r\nk=real\r\n", u"S",
       u";k", u"note"},
      {"a comment-like line does not hide the key", ansi, u"[S]\r\n;k=note\r\n#k=x\r\nk=real\r\n",
       u"S", u"k", u"real"},
      {"text after the closing bracket", ansi, u"[S] ; note\r\nk=v\r\n", u"S", u"k", u"v"},
      {"the name runs to the last bracket", ansi, u"[a]b]\r\nk=v\r\n", u"a]b", u"k", u"v"},
      {"a header without a closing bracket is a key", ansi, u"[S]\r\n[T\r\nk=v\r\n", u"S", u"k", u"v"},
      {"lone carriage returns and line feeds end lines", ansi, u"[S]\nk=v\rj=w\r\r\n\nl=x", u"S",
       u"j", u"w"},
      {"last line without a line end", ansi, u"[S]\r\nj=w\r\nk=v", u"S", u"k", u"v"},
      {"double quotes", ansi, u"[S]\r\nk= \"a b\" \r\n", u"S", u"k", u"a b"},
      {"single quotes", ansi, u"[S]\r\nk='a b'\r\n", u"S", u"k", u"a b"},
      {"mixed quotes stay", ansi, u"[S]\r\nk=\"a b'\r\n", u"S", u"k", u"\"a b'"},
      {"one quote alone stays", ansi, u"[S]\r\nk=\"\r\n", u"S", u"k", u"\""},
      {"an opening quote alone stays", ansi, u"[S]\r\nk=\"a\r\n", u"S", u"k", u"\"a"},
      {"two quotes give an empty value", ansi, u"[S]\r\nk=\"\"\r\n", u"S", u"k", u""},
      {"only the outer pair goes", ansi, u"[S]\r\nk=\"\"a\"\"\r\n", u"S", u"k", u"\"a\""},
      {"254 units", ansi, u"[S]\r\nk=" + x254 + u"\r\n", u"S", u"k", x254},
      {"255 units need a second read", ansi, u"[S]\r\nk=" + x255 + u"\r\n", u"S", u"k", x255},
      {"511 units need a third read", ansi, u"[S]\r\nk=" + x511 + u"\r\n", u"S", u"k", x511},
      {"254 units in quotes", ansi, u"[S]\r\nk=\"" + x254 + u"\"\r\n", u"S", u"k", x254},
      // The closing quote fills the buffer's last place, so the function answers a count that
      // does not look cut, after dropping one unit of the value with the quote.
      {"255 units in quotes are cut by one", ansi, u"[S]\r\nk=\"" + x255 + u"\"\r\n", u"S", u"k",
       x254},
      {"256 units in quotes", ansi, u"[S]\r\nk=\"" + x256 + u"\"\r\n", u"S", u"k", x256},
      {"a long key and section", ansi, u"[" + x511 + u"]\r\n" + x256 + u"=v\r\n", x511, x256, u"v"},
      {"non-ASCII in the ANSI code page", ansi, u"[Sch\u00E9ma]\r\nCl\u00E9=\u00E9t\u00E9 \u00FC\u20AC\r\n",
       u"Sch\u00E9ma", u"Cl\u00E9", u"\u00E9t\u00E9 \u00FC\u20AC"},
      {"ASCII letters alone match in either case", ansi, u"[SCH\u00C9MA]\r\nk=v\r\n",
       u"sch\u00C9ma", u"k", u"v"},
      {"other letters match only in their own case", ansi, u"[SCH\u00C9MA]\r\nk=v\r\n",
       u"sch\u00E9ma", u"k", u""},
      {"a no-break space is not white space", ansi, u"[S]\r\nk=\u00A0v\u00A0\r\n", u"S", u"k",
       u"\u00A0v\u00A0"},
      {"UTF-16 with its byte-order mark", ProfileEncoding::utf16le,
       u"[\u65E5\u672C]\r\n\u03A9=\u00E9\u3000\U0001F600\r\n", u"\u65E5\u672C", u"\u03A9",
       u"\u00E9\u3000\U0001F600"},
      {"big-endian UTF-16 with its byte-order mark", ProfileEncoding::utf16be,
       u"[S]\r\nk=\u65E5\u672C\r\n", u"S", u"k", u"\u65E5\u672C"},
      {"UTF-16 quotes and blanks", ProfileEncoding::utf16le, u"[S]\r\n k = '\u00E9' \r\n", u"S",
       u"k", u"\u00E9"},
      {"UTF-8 with its byte-order mark", ProfileEncoding::utf8,
       u"[Sch\u00E9ma]\r\n\u03A9 = '\u65E5\u672C \U0001F600'\r\n", u"Sch\u00E9ma", u"\u03A9",
       u"\u65E5\u672C \U0001F600"},
      {"a UTF-8 byte-order mark before the first section", ProfileEncoding::utf8,
       u"[Java Runtime Environment]\r\nMain Class=a.B\r\n", u"Java Runtime Environment",
       u"Main Class", u"a.B"},
      {"empty file", ansi, u"", u"S", u"k", u""},
  };
}

/// The bytes of the case's file; `toAnsi` gives the bytes of a text in the ANSI code page.
template <class ToAnsi>
std::vector<uint8_t> profileCaseBytes(const ProfileCase& c, ToAnsi toAnsi) {
  // ANSI content is converted by the caller's function as a whole and gets no byte-order mark. In
  // the native test that function is UTF-8, so these bytes match the UTF-8 rows without their
  // mark.
  if (c.encoding == ProfileEncoding::ansi) {
    auto narrow = toAnsi(c.content);
    return std::vector<uint8_t>(narrow.begin(), narrow.end());
  }
  if (c.encoding == ProfileEncoding::utf8) {
    // The UTF-8 byte-order mark comes first, and each code point of the content is appended after
    // it.
    std::vector<uint8_t> bytes = {0xEF, 0xBB, 0xBF};
    for (size_t i = 0; i < c.content.size(); ++i) {
      uint32_t point = c.content[i];
      // A high surrogate with a unit after it is joined with that unit into one code point. For
      // example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      if (point >= 0xD800 && point <= 0xDBFF && i + 1 < c.content.size()) {
        point = 0x10000 + ((point - 0xD800) << 10) + (c.content[++i] - 0xDC00u);
      }
      // One to four bytes by the size of the code point. For example, U+00E9 is below 0x800, so it
      // takes two bytes: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | 0x29 = 0xA9.
      if (point < 0x80) {
        bytes.push_back(static_cast<uint8_t>(point));
      } else if (point < 0x800) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | (point >> 6)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point & 0x3F)));
      } else if (point < 0x10000) {
        bytes.push_back(static_cast<uint8_t>(0xE0 | (point >> 12)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((point >> 6) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point & 0x3F)));
      } else {
        // Only code points from joined surrogate pairs reach four bytes, so point >> 18 is at most
        // 4 and the lead byte stays below 0xF5.
        bytes.push_back(static_cast<uint8_t>(0xF0 | (point >> 18)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((point >> 12) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | ((point >> 6) & 0x3F)));
        bytes.push_back(static_cast<uint8_t>(0x80 | (point & 0x3F)));
      }
    }
    return bytes;
  }
  // Every encoding other than ansi and utf8 is one of the two UTF-16 orders. The byte-order mark
  // is FE FF for big-endian and FF FE for little-endian.
  bool bigEndian = c.encoding == ProfileEncoding::utf16be;
  std::vector<uint8_t> bytes = bigEndian ? std::vector<uint8_t>{0xFE, 0xFF}
                                         : std::vector<uint8_t>{0xFF, 0xFE};
  // Units are copied as they stand, surrogate pairs included, so no code point is formed here.
  for (char16_t unit : c.content) {
    uint8_t high = static_cast<uint8_t>(unit >> 8);
    uint8_t low = static_cast<uint8_t>(unit & 0xFF);
    // Big-endian writes the high byte first and little-endian the low byte first. For example,
    // u'a' (0x0061) becomes 00 61 or 61 00.
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

}  // namespace koru
