#include "settings/profile_file.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/profile_file_cases_test.h"
#include "settings/settings_store.h"
#include "settings/settings_test_folder.h"

namespace koru {
namespace {

using ProfileRules = SettingsTestFolder;

// The shared table, read through IniSettingsStore from real files (the stand-in's ANSI code page
// is UTF-8); tests/e2e/win/profile_probe.cpp holds the same rows against the real API.
TEST_F(ProfileRules, EveryCaseOfTheTable) {
  for (const ProfileCase& c : profileCases()) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = profileCaseBytes(c, [](TextView text) { return toUtf8(text); });
    writeFile(u"App.ini", std::string(bytes.begin(), bytes.end()));
    IniSettingsStore store(path(u"App.ini"));
    EXPECT_EQ(toUtf8(readSetting(store, c.section, c.key)), toUtf8(c.expected));
  }
}

TEST(ProfileFile, WritesWhatTheFunctionWritesIntoBuffersOfEachSize) {
  ProfileFile file(u"[S]\r\nplain=abcd\r\nquoted=\"abcd\"\r\n");
  struct Case {
    const char16_t* key;
    uint32_t size;
    const char16_t* written;
  };
  const Case cases[] = {
      {u"plain", 2, u"a"},       {u"plain", 4, u"abc"},     {u"plain", 5, u"abcd"},
      {u"plain", 256, u"abcd"},  {u"quoted", 4, u"abc"},    {u"quoted", 5, u"abc"},
      {u"quoted", 6, u"abcd"},   {u"quoted", 256, u"abcd"}, {u"absent", 256, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.key) + " " + std::to_string(c.size));
    EXPECT_EQ(toUtf8(file.readString(u"S", c.key, c.size)), toUtf8(c.written));
  }
}

TEST(ProfileFile, DecodesByTheByteOrderMarkElseInTheAnsiCodePage) {
  EXPECT_EQ(decodeProfileBytes({0xFF, 0xFE, 'a', 0, 0x3A9 & 0xFF, 0x03}), u"a\u03A9");
  EXPECT_EQ(decodeProfileBytes({0xFE, 0xFF, 0, 'a', 0x03, 0xA9, 0}), u"a\u03A9");  // odd byte left
  EXPECT_EQ(decodeProfileBytes({'a', 0xC3, 0xA9}), u"a\u00E9");  // the stand-in's code page: UTF-8
  // A UTF-8 byte-order mark makes the rest UTF-8, and the mark itself goes.
  std::vector<uint8_t> marked = {0xEF, 0xBB, 0xBF, '[', 'S', ']', '\r', '\n', 'k', '=', 0xC3, 0xA9};
  EXPECT_EQ(decodeProfileBytes(marked), u"[S]\r\nk=\u00E9");
  EXPECT_EQ(ProfileFile(decodeProfileBytes(marked)).readString(u"S", u"k", 256), u"\u00E9");
  EXPECT_EQ(decodeProfileBytes({0xEF, 0xBB, 0xBF}), u"");
}

TEST_F(ProfileRules, EachStoreReadsTheFileOnceAndTheNextOneSeesAChange) {
  writeFile(u"App.ini", "[S]\r\nk=first\r\n");
  IniSettingsStore store(path(u"App.ini"));
  EXPECT_EQ(readSetting(store, u"S", u"k"), u"first");
  writeFile(u"App.ini", "[S]\r\nk=second\r\n");
  EXPECT_EQ(readSetting(store, u"S", u"k"), u"first");
  IniSettingsStore next(path(u"App.ini"));
  EXPECT_EQ(readSetting(next, u"S", u"k"), u"second");
}

}  // namespace
}  // namespace koru
