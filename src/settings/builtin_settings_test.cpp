/*
 * Checks how the launcher gets its built-in settings from its own resources.
 * decodeBuiltInSettingsText turns UTF-16LE bytes into text, and builtInSettingsText looks up one
 * resource by type, name and language. The fixture registers resources through the seam's
 * own-resource table and clears it after each test. The later tests feed that text through
 * fillBuiltInSettings and readLauncherSettings to show how it sits under the settings file and
 * supplies the product identity.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/native_seam.h"
#include "settings/builtin_settings_resource.h"
#include "settings/launcher_settings.h"
#include "settings/settings_store.h"
#include "settings/settings_test_folder.h"

namespace koru {
namespace {

/// The bytes of a text as the packer writes them: UTF-16LE, no byte-order mark, no zero.
std::vector<uint8_t> utf16le(TextView text) {
  // Each unit is written low byte first, so 0x4E2D becomes 0x2D then 0x4E; a unit above 0xFFFF in
  // the source is already two char16_t units here, and each is written as its own pair.
  std::vector<uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>(unit >> 8));
  }
  return bytes;
}

Text decode(const std::vector<uint8_t>& bytes) {
  return decodeBuiltInSettingsText(bytes.data(), bytes.size());
}

// Each case pairs raw bytes with the text the decoder must give; a unit is built as low byte plus
// high byte shifted by 8, so 0x00, 0x01 gives 0x0100 and not an end.
TEST(DecodeBuiltInSettings, ReadsLittleEndianUnitsUpToAZeroOrTheEnd) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Text text;
  };
  const Case cases[] = {
      {"empty", {}, u""},
      {"one unit", {0x41, 0x00}, u"A"},
      {"high bytes kept", utf16le(u"\u00E9\u4E2D\U0001F600"), u"\u00E9\u4E2D\U0001F600"},
      {"odd last byte left out", {0x41, 0x00, 0x42}, u"A"},
      {"a lone byte", {0x41}, u""},
      {"ends at a zero unit", {0x41, 0x00, 0x00, 0x00, 0x42, 0x00}, u"A"},
      {"a zero byte inside a unit is no zero unit", {0x00, 0x01, 0x41, 0x00}, u"\u0100A"},
      {"line ends kept", utf16le(u"[A]\r\nk=v\r\n"), u"[A]\r\nk=v\r\n"},
      {"byte-order mark kept for the parser", {0xFF, 0xFE, 0x41, 0x00}, u"\uFEFFA"},
  };
  // SCOPED_TRACE adds the case name to any failure inside the loop, so a failed expectation says
  // which row broke.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes), c.text);
  }
  // With size 0 the loop test 0 + 1 < 0 is false at once, so the null pointer is never read.
  EXPECT_EQ(decodeBuiltInSettingsText(nullptr, 0), u"");
  // Resource data need not start on an even address.
  std::vector<uint8_t> shifted = {0xAA, 0x4B, 0x00, 0x3D, 0x00};
  // Decoding starts one byte into the buffer and covers four bytes, so the leading 0xAA is outside
  // the span and the two units come from the odd-addressed bytes.
  EXPECT_EQ(decodeBuiltInSettingsText(shifted.data() + 1, 4), u"K=");
}

// Fixture for tests that need resources in the launcher's own image; the seam stands in for the
// image's resource table.
class BuiltInSettings : public SettingsTestFolder {
 protected:
  // The resources are cleared before the folder teardown so that nothing registered in one test is
  // still found by the next.
  void TearDown() override {
    seam::clearOwnResources();
    SettingsTestFolder::TearDown();
  }

  // Registers the text as the packer would, under the built-in type and language; only the name
  // can be changed, so a test can place data under a name that must be ignored.
  static void carry(TextView text, uint16_t name = kBuiltInSettingsResourceId) {
    seam::addOwnResource(kBuiltInSettingsResourceType, name, kBuiltInSettingsResourceLanguage,
                         utf16le(text));
  }
};

// A resource with a different name (2) and one with a different type (3) are both passed over,
// giving an empty text, until one with the built-in type, name and language exists.
TEST_F(BuiltInSettings, OnlyTheNamedResourceCounts) {
  carry(u"[A]\r\nk=other name\r\n", 2);
  seam::addOwnResource(3, kBuiltInSettingsResourceId, kBuiltInSettingsResourceLanguage,
                       utf16le(u"[A]\r\nk=icon\r\n"));
  EXPECT_EQ(builtInSettingsText(), u"");
  carry(u"[A]\r\nk=built in\r\n");
  EXPECT_EQ(builtInSettingsText(), u"[A]\r\nk=built in\r\n");
}

// The table first holds parsed values; filling drops them, so j and the whole Old section read as
// empty afterwards. The built-in text repeats [App] with k=second, yet the expectation shows k
// reads as A.
TEST_F(BuiltInSettings, FillingReplacesTheTable) {
  LayeredSettings settings(path(u"App.ini"));
  settings.parseSettingsText(u"[Old]\r\nk=O\r\n[App]\r\nj=old");
  carry(u"[App]\r\nk=A\r\n[App]\r\nk=second");
  fillBuiltInSettings(settings);
  EXPECT_EQ(readSetting(settings, u"App", u"k"), u"A");
  EXPECT_EQ(readSetting(settings, u"App", u"j"), u"");
  EXPECT_EQ(readSetting(settings, u"Old", u"k"), u"");

  // A launcher that carries no settings leaves the table empty.
  seam::clearOwnResources();
  fillBuiltInSettings(settings);
  EXPECT_TRUE(settings.sections().empty());
}

// The built-in text supplies Main Class, which the file does not name; the file's JVM Type
// replaces the built-in one; the file's [Class Path+] section appends its value after a space.
TEST_F(BuiltInSettings, LayerUnderTheSettingsFile) {
  carry(u"[Java Runtime Environment]\r\nMain Class=com.example.Built\r\nJVM Type=server\r\n"
        u"[Class Path]\r\nClass Path=\\lib\\a.jar\r\n");
  writeFile(u"App.ini", "[Java Runtime Environment]\nJVM Type=client\n[Class Path+]\nClass Path=\\b.jar\n");
  LayeredSettings settings(path(u"App.ini"));
  fillBuiltInSettings(settings);
  EXPECT_EQ(readSetting(settings, u"Java Runtime Environment", u"Main Class"), u"com.example.Built");
  EXPECT_EQ(readSetting(settings, u"Java Runtime Environment", u"JVM Type"), u"client");
  EXPECT_EQ(readSetting(settings, u"Class Path", u"Class Path"), u"\\lib\\a.jar \\b.jar");
  // The built-in table matches names exactly; the settings file ignores case.
  EXPECT_EQ(readSetting(settings, u"java runtime environment", u"Main Class"), u"");
  EXPECT_EQ(readSetting(settings, u"java runtime environment", u"jvm type"), u"client");
}

// With no App.ini written, the built-in text alone is enough: reading succeeds, nothing is printed
// to standard output, and the dotted main class comes back with slashes.
TEST_F(BuiltInSettings, ALauncherWithoutASettingsFileRunsFromThem) {
  carry(u"[Java Runtime Environment]\r\nMain Class=com.example.App\r\n");
  LaunchSettings launcher;
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(readLauncherSettings(launcher));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(launcher.mainClassName, u"com/example/App");
}

// Product Name and Product Code are decided one by one: a value the file gives replaces the
// built-in one, and a missing one keeps the built-in value.
TEST_F(BuiltInSettings, ProductIdentityComesFromThemWhereTheFileNamesNone) {
  carry(u"[Product Information]\r\nProduct Name=Built Tool\r\nProduct Code={B}\r\n"
        u"[Java Runtime Environment]\r\nMain Class=com.example.App\r\n");
  struct Case {
    const char* what;
    const char* ini;
    TextView name;
    TextView code;
  };
  const Case cases[] = {
      {"no settings file", nullptr, u"Built Tool", u"{B}"},
      {"the file names both", "[Product Information]\nProduct Name=Mine\nProduct Code={M}\n", u"Mine",
       u"{M}"},
      {"the file names one", "[Product Information]\nProduct Code={M}\n", u"Built Tool", u"{M}"},
      // An append section adds nothing to the identity: the built-in value stands alone.
      {"append section", "[Product Information+]\nProduct Name=Extra\n", u"Built Tool", u"{B}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed before each case, so a file written by an earlier case cannot decide a
    // case that has none.
    std::filesystem::remove(seam::nativePath(path(u"App.ini")));
    if (c.ini != nullptr) writeFile(u"App.ini", c.ini);
    LaunchSettings launcher;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(readLauncherSettings(launcher));
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(launcher.productName, c.name);
    EXPECT_EQ(launcher.productCode, c.code);
  }
  // The per-user file is then found under the built-in identity.
  writeFile(u"AppData\\Built Tool\\{B}\\App.ini", "[Java Runtime Environment]\nJRE Path=C:\\mine\n");
  // With no App.ini the identity is Built Tool and {B}, so the per-user file is looked up under
  // that folder and its JRE Path is read.
  std::filesystem::remove(seam::nativePath(path(u"App.ini")));
  LaunchSettings launcher;
  EXPECT_TRUE(readLauncherSettings(launcher));
  EXPECT_EQ(launcher.jrePath, u"C:\\mine");
}

}  // namespace
}  // namespace koru
