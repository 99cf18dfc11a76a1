/*
 * Tests the command line, the whole-file writer and complete packing runs. PackFixture runs
 * runPack on a temporary folder with two test launcher images that differ only in subsystem, then
 * reads the written executable back. The jar must be its last bytes, and the part before the jar
 * is parsed with PeImage to check the resources. Failure tests check the single error line, and
 * check that the folder's file list is unchanged, so neither an output nor a temporary file
 * remains.
 */
#include "command/pack_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pe/pe_image.h"
#include "pe/windows_settings.h"
#include "settings/builtin_settings_resource.h"
#include "support/text.h"
#include "jar/test_zip.h"
#include "pe/test_image.h"
#include "splash/splash_image.h"
#include "splash/test_splash.h"
#include "ui/splash_resource.h"
#include "test_folder.h"

namespace koru::pack {
namespace {

namespace fs = std::filesystem;


// Reads a whole file, or gives an empty buffer if it cannot be opened.
Bytes readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Both the separate form and the "--name=value" form are exercised (--icon uses the latter), and
// each flag sets its member.
TEST(PackCommandLine, ReadsEveryOption) {
  CommandKind kind;
  PackOptions o;
  std::string error;
  ASSERT_TRUE(parseCommandLine({"app.jar", "-o", "App.exe", "--main", "com.example.App", "--settings", "app.ini",
                                "--icon=app.ico", "--splash", "s.png", "--file-version", "1.2.3.4", "--product-version", "5.6.7.8",
                                "--product-name", "My App", "--company", "Ex Co", "--description", "An app",
                                "--copyright", "(c) 2026", "--gui", "--require-admin", "--utf8", "--dpi-aware"},
                               kind, o, error))
      << error;
  EXPECT_EQ(kind, CommandKind::pack);
  EXPECT_EQ(o.jar, "app.jar");
  EXPECT_EQ(o.output, "App.exe");
  EXPECT_EQ(o.mainClass, "com.example.App");
  EXPECT_EQ(o.settings, "app.ini");
  EXPECT_EQ(o.icon, "app.ico");
  EXPECT_EQ(o.splash, "s.png");
  EXPECT_EQ(o.fileVersion, "1.2.3.4");
  EXPECT_EQ(o.productVersion, "5.6.7.8");
  EXPECT_EQ(o.productName, "My App");
  EXPECT_EQ(o.company, "Ex Co");
  EXPECT_EQ(o.description, "An app");
  EXPECT_EQ(o.copyright, "(c) 2026");
  EXPECT_TRUE(o.gui);
  EXPECT_TRUE(o.requireAdmin);
  EXPECT_TRUE(o.utf8);
  EXPECT_TRUE(o.dpiAware);

  // --help wins even beside a full packing command, and --version counts only when it stands
  // alone.
  ASSERT_TRUE(parseCommandLine({"app.jar", "-o", "A.exe", "--help"}, kind, o, error));
  EXPECT_EQ(kind, CommandKind::help);
  ASSERT_TRUE(parseCommandLine({"--version"}, kind, o, error));
  EXPECT_EQ(kind, CommandKind::version);
}

TEST(PackCommandLine, RejectsBadArgumentsWithOneClearReason) {
  struct Case { std::vector<std::string> args; const char* message; };
  // Each case expects only that the error contains its message part, so the wording around that
  // part may change.
  const Case cases[] = {
      {{}, "no jar given"},
      {{"-o", "A.exe"}, "no jar given"},
      {{"a.jar"}, "no output given"},
      {{"a.jar", "b.jar", "-o", "A.exe"}, "more than one jar given: a.jar and b.jar"},
      {{"a.jar", "-o"}, "-o needs a value"},
      {{"a.jar", "-o", ""}, "-o needs a value"},
      {{"a.jar", "-o", "A.exe", "--frobnicate"}, "unknown option --frobnicate"},
      {{"a.jar", "-o", "A.exe", "--icon", "a.ico", "--icon", "b.ico"}, "--icon given twice"},
      {{"a.jar", "-o", "A.exe", "--gui=yes"}, "--gui takes no value"},
      {{"a.jar", "-o", "A.exe", "--version"}, "takes nothing else"},
      {{"--version", "x"}, "takes nothing else"},
      {{"a.jar", "-o", "A.exe", "--file-version", "1.2.3"}, "--file-version 1.2.3 is not four numbers of 0 to 65535"},
      {{"a.jar", "-o", "A.exe", "--product-version", "1.2.3.70000"}, "--product-version 1.2.3.70000 is not four"},
      {{"a.jar", "-o", "A.exe", "--main", "com.example App"}, "is not a class name"},
      {{"a.jar", "-o", "A.exe", "--company", std::string(1025, 'x')}, "--company is longer than 1024 characters"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // Arguments are cut to 20 characters in the trace, which keeps the 1025-character --company
    // value readable.
    for (const std::string& a : c.args) joined += a.substr(0, 20) + " ";
    SCOPED_TRACE(joined);
    CommandKind kind;
    PackOptions o;
    std::string error;
    EXPECT_FALSE(parseCommandLine(c.args, kind, o, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// A successful write replaces the old content and leaves only App.exe. A missing parent folder and
// a folder as target both fail without leaving a temporary file.
TEST(WriteFileWhole, ReplacesTheFileOrLeavesNothingBehind) {
  TestFolder folder;
  std::string error;
  std::string target = folder.write("App.exe", bytesOf("old"));
  ASSERT_TRUE(writeFileWhole(target, bytesOf("new content"), error)) << error;
  EXPECT_EQ(readAll(target), bytesOf("new content"));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"App.exe"});

  EXPECT_FALSE(writeFileWhole(folder / "missing/App.exe", bytesOf("x"), error));
  // The reason comes from strerror: the temporary file cannot be created in a folder that does not
  // exist.
  EXPECT_NE(error.find("cannot write " + folder / "missing/App.exe" + ": No such file or directory"),
            std::string::npos)
      << error;
  fs::create_directory(folder / "folder.exe");
  EXPECT_FALSE(writeFileWhole(folder / "folder.exe", bytesOf("x"), error));
  EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"App.exe", "folder.exe"}));
}

// The jar holds one class entry and no manifest, so packing it needs --main or a settings file
// that gives Main Class.
class PackFixture : public ::testing::Test {
 protected:
  Launchers launchers{test::peImage(test::launcherResources(), kSubsystemConsole),
                      test::peImage(test::launcherResources(), kSubsystemGui)};
  TestFolder folder;
  Bytes jar = test::zipArchive({{"com/example/App.class", "x"}});

  // Runs with fresh streams and hands back only err and the status; out is dropped.
  int pack(const std::vector<std::string>& args, std::string& err) {
    std::ostringstream out, errStream;
    int status = runPack(args, launchers, out, errStream);
    err = errStream.str();
    return status;
  }
};

// Packs with the GUI launcher, elevation, a file version and a settings file, then checks the
// result layer by layer: the tail, the subsystem, the resources, the settings text and the
// manifest.
TEST_F(PackFixture, WritesTheChosenLauncherWithItsResourcesAndTheJarLast) {
  std::string jarPath = folder.write("app.jar", jar);
  std::string ini = folder.write("app.ini", bytesOf("[Java Runtime Environment]\nJRE Path=rt\n"));
  std::string err;
  ASSERT_EQ(pack({jarPath, "-o", folder / "App.exe", "--main", "com.example.App", "--settings", ini, "--gui",
                  "--require-admin", "--file-version", "1.2.3.4", "--company", "Ex Co"},
                 err),
            0)
      << err;
  EXPECT_EQ(err, "");
  Bytes out = readAll(folder / "App.exe");
  ASSERT_GT(out.size(), jar.size());
  // The jar must be appended unchanged as the executable's tail.
  EXPECT_TRUE(std::equal(jar.begin(), jar.end(), out.end() - static_cast<std::ptrdiff_t>(jar.size())));

  PeImage image;
  std::string error;
  // Only the bytes before the jar form the PE image.
  ASSERT_TRUE(image.read(Bytes(out.begin(), out.end() - static_cast<std::ptrdiff_t>(jar.size())), error)) << error;
  EXPECT_EQ(image.subsystem(), kSubsystemGui);
  const ResourceTable& r = image.resources();
  ASSERT_NE(r.find(kDialogType, 201), nullptr);
  ASSERT_NE(r.find(kVersionType, 1), nullptr);
  const Resource* settings = r.find(kBuiltInSettingsResourceType, kBuiltInSettingsResourceId);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->language, kBuiltInSettingsResourceLanguage);
  std::u16string text;
  // The settings resource is read as little-endian 16-bit units, and an odd trailing byte is
  // dropped.
  for (size_t i = 0; i + 1 < settings->data.size(); i += 2) text.push_back(read16(settings->data, i));
  // The settings file's section comes first, with its built-in entries ahead of the file's own
  // key. The Application section, which only built-in entries fill, follows it.
  EXPECT_EQ(text, u"[Java Runtime Environment]\r\nMain Class=com.example.App\r\nStartup Cache=auto\r\nJRE Path=rt\r\n"
                  u"[Application]\r\nEmbedded Jar=Yes\r\n");
  const Resource* manifest = r.find(kManifestType, 1);
  ASSERT_NE(manifest, nullptr);
  std::string manifestText(manifest->data.begin(), manifest->data.end());
  EXPECT_NE(manifestText.find("level=\"requireAdministrator\" uiAccess=\"false\""), std::string::npos);
}

// Each flag must add exactly its windowsSettings elements to the otherwise plain manifest, inside
// one application element placed before the closing tag.
TEST_F(PackFixture, Utf8AndDpiAwareAddTheirWindowsSettingsAndNothingElse) {
  std::string jarPath = folder.write("app.jar", jar);
  const std::string codePage =
      "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>";
  const std::string dpi =
      "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
      "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>";
  const Bytes plainBytes = test::manifestBytes();
  const std::string plain(plainBytes.begin(), plainBytes.end());
  const std::string tail = "</assembly>";
  // The plain test manifest is taken to end with </assembly>, and each expected manifest inserts
  // the application element just before it.
  const std::string head = plain.substr(0, plain.size() - tail.size());
  auto withSettings = [&](const std::string& settings) {
    return head + "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>" + settings +
           "</windowsSettings></application>" + tail;
  };
  struct Case { std::vector<std::string> flags; std::string manifest; };
  const Case cases[] = {
      {{}, plain},
      {{"--utf8"}, withSettings(codePage)},
      {{"--dpi-aware"}, withSettings(dpi)},
      {{"--dpi-aware", "--utf8", "--require-admin"},
       [&] {
         // The code page comes before the DPI elements, whatever order the flags are given in.
         std::string admin = withSettings(codePage + dpi);
         // 9 is the length of "asInvoker", which --require-admin turns into
         // "requireAdministrator".
         return admin.replace(admin.find("asInvoker"), 9, "requireAdministrator");
       }()},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {jarPath, "-o", folder / "App.exe", "--main", "com.example.App"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    std::string err;
    ASSERT_EQ(pack(args, err), 0) << err;
    Bytes out = readAll(folder / "App.exe");
    PeImage image;
    std::string error;
    ASSERT_TRUE(image.read(Bytes(out.begin(), out.end() - static_cast<std::ptrdiff_t>(jar.size())), error)) << error;
    const Resource* manifest = image.resources().find(kManifestType, 1);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(std::string(manifest->data.begin(), manifest->data.end()), c.manifest) << c.flags.size();
  }

  // A manifest that already has windowsSettings keeps its entries and gains the new ones there.
  std::string manifest = "<assembly><application><windowsSettings><a/></windowsSettings></application></assembly>";
  ASSERT_TRUE(addWindowsSettings(manifest, kUtf8CodePageSetting));
  EXPECT_EQ(manifest, "<assembly><application><windowsSettings><a/>" + codePage +
                          "</windowsSettings></application></assembly>");
  std::string broken = "<notAnAssembly/>";
  // A manifest without an assembly element is refused and left unchanged.
  EXPECT_FALSE(addWindowsSettings(broken, kUtf8CodePageSetting));
  EXPECT_EQ(broken, "<notAnAssembly/>");
}

// Each case must fail with its exact one-line message. The status is 2 when the command line is
// refused and 1 for failures after it, and afterwards the folder must hold only the inputs.
TEST_F(PackFixture, BadInputGivesOneLineAndNoFile) {
  std::string jarPath = folder.write("app.jar", jar);
  // The text is longer than a zip end record, so it is refused for lacking the record rather than
  // for being too short.
  std::string notZip = folder.write("notzip.jar", bytesOf("plain text, longer than a zip end record"));
  std::string notIcon = folder.write("bad.ico", bytesOf("just text"));
  std::string latin1 = folder.write("latin1.ini", Bytes{'a', '=', 0xE4, '\n'});
  Bytes damaged = test::zipArchive({{"META-INF/MANIFEST.MF", std::string(200, 'm')}}, "", test::ZipMethod::deflated);
  std::fill(damaged.begin() + 50, damaged.begin() + 54, 0xFF);  // the deflate data after the local header
  std::string damagedManifest = folder.write("damaged.jar", damaged);
  // (16u << 20) + 1 gives 16777217 bytes, one over the 16777216-byte limit the message names;
  // deflated, these repeated bytes make a small jar.
  std::string hugeManifest = folder.write(
      "huge.jar", test::zipArchive({{"META-INF/MANIFEST.MF", std::string((16u << 20) + 1, 'm')}}, "",
                                   test::ZipMethod::deflated));
  fs::create_directory(folder / "dir.jar");
  struct Case { std::vector<std::string> args; int status; std::string message; };
  // The unwritable-output case passes --main, so packing gets as far as the write. The no-main
  // case shows that a jar without a manifest is refused once no other source names a class.
  const Case cases[] = {
      {{folder / "missing.jar", "-o", folder / "App.exe"}, 1,
       "cannot read jar " + folder / "missing.jar" + ": No such file or directory"},
      {{folder / "dir.jar", "-o", folder / "App.exe"}, 1, "cannot read jar " + folder / "dir.jar" + ": it is a folder"},
      {{notZip, "-o", folder / "App.exe"}, 1, notZip + " is not a jar (zip archive) (no end record)"},
      {{jarPath, "-o", folder / "App.exe", "--icon", notIcon}, 1, notIcon + " is not an icon file (.ico)"},
      {{jarPath, "-o", folder / "App.exe", "--settings", latin1}, 1,
       "settings file " + latin1 + " is not UTF-8 text (line 1); save it as UTF-8"},
      {{jarPath, "-o", folder / "App.exe", "--settings", folder / "none.ini"}, 1,
       "cannot read settings file " + folder / "none.ini" + ": No such file or directory"},
      {{jarPath, "-o", folder / "App.exe", "--file-version", "1.2"}, 2,
       "--file-version 1.2 is not four numbers of 0 to 65535 (such as 1.2.3.4)"},
      {{jarPath, "-o", folder / "no/App.exe", "--main", "a.B"}, 1,
       "cannot write " + folder / "no/App.exe" + ": No such file or directory"},
      {{jarPath, "-o", folder / "App.exe"}, 1,
       "no main class given: the jar's manifest has no Main-Class, and neither --main nor \"Main Class\" in "
       "--settings names one"},
      {{damagedManifest, "-o", folder / "App.exe", "--main", "a.B"}, 1,
       damagedManifest + " has a manifest that is damaged (its compressed data does not inflate to its size)"},
      {{hugeManifest, "-o", folder / "App.exe", "--main", "a.B"}, 1,
       hugeManifest + " has a manifest that is larger than 16777216 bytes (16777217)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::string err;
    EXPECT_EQ(pack(c.args, err), c.status);
    EXPECT_EQ(err, "koru-pack: " + c.message + "\n");
    // The file names are unchanged, so neither App.exe nor a temporary file was left behind.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"app.jar", "bad.ico", "damaged.jar", "dir.jar", "huge.jar",
                                                         "latin1.ini", "notzip.jar"}));
  }
}

// Returns a message instead of failing, so that a broken image shows up in the comparison's
// output.
std::u16string builtInText(const std::string& exe, size_t jarSize) {
  Bytes out = readAll(exe);
  PeImage image;
  std::string error;
  if (out.size() < jarSize || !image.read(Bytes(out.begin(), out.end() - static_cast<std::ptrdiff_t>(jarSize)), error)) {
    return u"(no image: " + fromUtf8(error) + u")";
  }
  const Resource* settings = image.resources().find(kBuiltInSettingsResourceType, kBuiltInSettingsResourceId);
  std::u16string text;
  for (size_t i = 0; settings != nullptr && i + 1 < settings->data.size(); i += 2) text.push_back(read16(settings->data, i));
  return text;
}

// Checks which manifest attributes become built-in settings, the note printed for each, and how
// --main and a settings file keep theirs.
TEST_F(PackFixture, TakesOverWhatTheJarManifestSaysUnlessTheOptionsOrSettingsSayIt) {
  // Attribute names match without regard to case, so add-opens is taken. The Add-Opens in the
  // per-entry section after the blank line is not taken.
  const std::string full =
      "Manifest-Version: 1.0\r\nMain-Class: com.example.Main\r\nadd-opens: java.base/java.lang java.base/java.util\r\n"
      "Add-Exports: java.base/sun.nio.ch\r\nEnable-Native-Access: ALL-UNNAMED\r\n\r\nName: a/B.class\r\n"
      "Add-Opens: not/main\r\n";
  // The expected start when no settings file is given: Application first, then the runtime
  // section, in the order makeBuiltInEntries adds the entries.
  const std::string runtime = "[Application]\r\nEmbedded Jar=Yes\r\n[Java Runtime Environment]\r\n";
  std::string settings = folder.write("app.ini", bytesOf("[Java Runtime Environment]\nMain Class=from.Settings\n"
                                                        "Add Opens=m/p\nStartup Cache=off\n"));
  struct Case {
    const char* what;
    std::string manifest;
    test::ZipMethod method;
    std::vector<std::string> options;
    std::string settingsText, printed;
  };
  // Continuation lines are joined by dropping the line end and one leading space: "com.exam" and
  // "ple.Long" give com.example.Long, and "a/b " and "c/d" give "a/b c/d". The settings file's
  // Main Class, Add Opens and Startup Cache keep their values, so only Add Exports and Enable
  // Native Access are taken over.
  const Case cases[] = {
      {"every attribute", full, test::ZipMethod::deflated, {},
       runtime + "Main Class=com.example.Main\r\nStartup Cache=auto\r\nAdd Opens=java.base/java.lang java.base/java.util\r\n"
                 "Add Exports=java.base/sun.nio.ch\r\nEnable Native Access=ALL-UNNAMED\r\n",
       "Main Class=com.example.Main (from the jar's manifest, Main-Class)\n"
       "Add Opens=java.base/java.lang java.base/java.util (from the jar's manifest, Add-Opens)\n"
       "Add Exports=java.base/sun.nio.ch (from the jar's manifest, Add-Exports)\n"
       "Enable Native Access=ALL-UNNAMED (from the jar's manifest, Enable-Native-Access)\n"},
      {"continuation lines, LF ends, stored", "Main-Class: com.exam\n ple.Long\nAdd-Opens: a/b \n c/d\n",
       test::ZipMethod::stored, {},
       runtime + "Main Class=com.example.Long\r\nStartup Cache=auto\r\nAdd Opens=a/b c/d\r\n",
       "Main Class=com.example.Long (from the jar's manifest, Main-Class)\nAdd Opens=a/b c/d (from the jar's manifest, Add-Opens)\n"},
      {"CR ends; --main wins", "Main-Class: x.Y\rEnable-Native-Access: ALL-UNNAMED\r", test::ZipMethod::deflated,
       {"--main", "a.B"}, runtime + "Main Class=a.B\r\nStartup Cache=auto\r\nEnable Native Access=ALL-UNNAMED\r\n",
       "Enable Native Access=ALL-UNNAMED (from the jar's manifest, Enable-Native-Access)\n"},
      {"the settings file wins", full, test::ZipMethod::deflated, {"--settings", settings},
       "[Java Runtime Environment]\r\nAdd Exports=java.base/sun.nio.ch\r\nEnable Native Access=ALL-UNNAMED\r\n"
       "Main Class=from.Settings\r\nAdd Opens=m/p\r\nStartup Cache=off\r\n[Application]\r\nEmbedded Jar=Yes\r\n",
       "Add Exports=java.base/sun.nio.ch (from the jar's manifest, Add-Exports)\n"
       "Enable Native Access=ALL-UNNAMED (from the jar's manifest, Enable-Native-Access)\n"},
      {"no startup cache, a product name", "Main-Class: a.B\n", test::ZipMethod::stored,
       {"--no-startup-cache", "--product-name", "My App"},
       runtime + "Main Class=a.B\r\n[Product Information]\r\nProduct Name=My App\r\n",
       "Main Class=a.B (from the jar's manifest, Main-Class)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case writes the same jar name again, replacing the previous jar.
    Bytes manifestJar = test::zipArchive({{"a/B.class", "x"}, {"META-INF/MANIFEST.MF", c.manifest}}, "", c.method);
    std::vector<std::string> args = {folder.write("m.jar", manifestJar), "-o", folder / "App.exe"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::ostringstream out, err;
    ASSERT_EQ(runPack(args, launchers, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), c.printed);
    EXPECT_EQ(builtInText(folder / "App.exe", manifestJar.size()), fromUtf8(c.settingsText));
  }
}

// The splash resource of a packaged executable, or "none".
std::string splashResource(const std::string& exe, size_t jarSize) {
  Bytes out = readAll(exe);
  PeImage image;
  std::string error;
  if (out.size() < jarSize || !image.read(Bytes(out.begin(), out.end() - static_cast<std::ptrdiff_t>(jarSize)), error)) {
    return "(no image: " + error + ")";
  }
  // A splash stored under another language is reported with its number, so a wrong language fails
  // the comparison.
  const Resource* splash = image.resources().find(kSplashResourceType, kSplashResourceId);
  if (splash == nullptr) return "none";
  return std::string(splash->data.begin(), splash->data.end()) +
         (splash->language == kSplashResourceLanguage ? "" : " (language " + std::to_string(splash->language) + ")");
}

// --splash wins over SplashScreen-Image even when the named entry is missing. A splash taken from
// the manifest adds its own note line, and the stored resource is compared byte for byte with the
// source image.
TEST_F(PackFixture, StoresTheSplashImageOfTheOptionElseTheOneTheManifestNames) {
  const Bytes png = test::rgbaPng(3, 2), bmp = test::bmpFile(2, 2, 24), jpeg = test::greyJpeg();
  const std::string pngFile = folder.write("s.png", png);
  const std::string asBmp(bmp.begin(), bmp.end()), asPng(png.begin(), png.end()), asJpeg(jpeg.begin(), jpeg.end());
  struct Case { const char* what; std::string manifest; std::vector<std::string> options; std::string stored, printed; };
  const Case cases[] = {
      {"--splash", "Main-Class: a.B\n", {"--splash", pngFile}, asPng, "Main Class=a.B (from the jar's manifest, Main-Class)\n"},
      {"the manifest's, deflated", "Main-Class: a.B\nSplashScreen-Image: img/s.bmp\n", {}, asBmp,
       "Main Class=a.B (from the jar's manifest, Main-Class)\n"
       "Splash image img/s.bmp (from the jar's manifest, SplashScreen-Image)\n"},
      {"--splash wins, though the manifest names no entry", "SplashScreen-Image: missing.png\n",
       {"--main", "a.B", "--splash", pngFile}, asPng, ""},
      {"neither", "Main-Class: a.B\n", {}, "none", "Main Class=a.B (from the jar's manifest, Main-Class)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every jar holds the BMP and a JPEG entry; only the manifest and the options decide which
    // image, if any, is stored.
    Bytes manifestJar = test::zipArchive({{"META-INF/MANIFEST.MF", c.manifest}, {"img/s.bmp", asBmp}, {"s.jpg", asJpeg}},
                                         "", test::ZipMethod::deflated);
    std::vector<std::string> args = {folder.write("m.jar", manifestJar), "-o", folder / "App.exe"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::ostringstream out, err;
    ASSERT_EQ(runPack(args, launchers, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), c.printed);
    EXPECT_EQ(splashResource(folder / "App.exe", manifestJar.size()), c.stored);
  }
}

// Each refused splash must be named, as a file or as a jar entry, together with the reason, and
// must end with status 1 and nothing written.
TEST_F(PackFixture, RefusesASplashImageItCannotTakeNamingFileAndReason) {
  Bytes cutPng = test::rgbaPng(3, 2);
  // Dropping the last 12 bytes removes the PNG's IEND chunk: its length, type and CRC take four
  // bytes each.
  cutPng.resize(cutPng.size() - 12);
  const std::string cutFile = folder.write("cut.png", cutPng);
  // GIF content under a .png name, so the refusal must come from the first bytes and not from the
  // name.
  const std::string gifFile = folder.write("s.png", bytesOf("GIF89a and so on"));
  // A jar whose manifest names `name` as its splash image, and holds big.png.
  auto jarNaming = [&](const std::string& file, const std::string& name, const std::string& content) {
    return folder.write(file, test::zipArchive({{"META-INF/MANIFEST.MF", "Main-Class: a.B\nSplashScreen-Image: " + name + "\n"},
                                               {"big.png", content}},
                                              "", test::ZipMethod::deflated));
  };
  const std::string plainJar = jarNaming("plain.jar", "big.png", "x"), missingJar = jarNaming("missing.jar", "img/missing.png", "x"),
                    notImageJar = jarNaming("not-image.jar", "big.png", "x"),
                    bigJar = jarNaming("big.jar", "big.png", std::string(kLargestSplashFile + 1, '\0'));
  struct Case { std::string jar; std::vector<std::string> options; std::string message; };
  const Case cases[] = {
      {plainJar, {"--splash", folder / "none.png"},
       "cannot read splash image " + folder / "none.png" + ": No such file or directory"},
      {plainJar, {"--splash", cutFile},
       "splash image " + cutFile + " is a damaged PNG image (it has no IEND chunk: the file is cut short)"},
      {plainJar, {"--splash", gifFile},
       "splash image " + gifFile + " is not a PNG, BMP or JPEG image (told by its first bytes, whatever its name)"},
      {missingJar, {},
       missingJar + " has no entry img/missing.png, the splash image its manifest names (SplashScreen-Image)"},
      {notImageJar, {},
       "splash image big.png in " + notImageJar +
           " (SplashScreen-Image of its manifest) is not a PNG, BMP or JPEG image (told by its first bytes, whatever its name)"},
      {bigJar, {},
       "splash image big.png in " + bigJar +
           " (SplashScreen-Image of its manifest) is 8388609 bytes, larger than a splash image may be (at most 8 MiB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {c.jar, "-o", folder / "App.exe"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string err;
    EXPECT_EQ(pack(args, err), 1);
    EXPECT_EQ(err, "koru-pack: " + c.message + "\n");
    // Only the inputs remain, so no App.exe and no temporary file was left.
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"big.jar", "cut.png", "missing.jar", "not-image.jar", "plain.jar", "s.png"}));
  }
}

}  // namespace
}  // namespace koru::pack
