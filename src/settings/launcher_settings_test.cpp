/*
 * Tests drive readLauncherSettings through an App.ini written into a test folder, check the
 * LaunchSettings fields it fills, and capture standard output to see the one error line it
 * reports. The parsers isYes, splitMainClass and splashTimeLimitSeconds are also checked directly
 * against tables of texts. Most read tests prepend kMainClassLine, because an empty "Main Class"
 * stops the read before the later fields. The per-user cases switch the NT answer through seam and
 * rebuild the AppData folder before each case.
 */
#include "settings/launcher_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/settings_test_folder.h"

namespace koru {
namespace {

// Keys appended after this line land in the runtime section until another header follows, which is
// why many cases add no header of their own.
constexpr const char* kMainClassLine = "[Java Runtime Environment]\nMain Class=com.example.App\n";
// The exact line reported for kMainClassMissing, including the blank before the line feed.
constexpr const char* kMainClassMissingLine = "Error: Main class was not specified in INI file. \n";

// Each test gets a fresh folder from SettingsTestFolder, and readLauncherSettings finds App.ini in
// it by itself through settingsFilePath.
class LauncherSettings : public SettingsTestFolder {
 protected:
  /// Reads the launcher's settings from App.ini holding `ini`; the console output is kept in
  /// output_.
  bool read(LaunchSettings& launcher, const std::string& ini) {
    writeFile(u"App.ini", ini);
    ::testing::internal::CaptureStdout();
    // Standard output is captured before the read so that anything reportError prints ends up in
    // output_.
    bool ok = readLauncherSettings(launcher);
    // The capture is ended whether or not the read succeeded, so the result is kept in ok and
    // returned afterwards.
    output_ = ::testing::internal::GetCapturedStdout();
    return ok;
  }

  std::string output_;
};

TEST(IsYes, OnlyYesIgnoringAsciiCase) {
  for (TextView on : {u"Yes", u"YES", u"yes", u"yEs"}) EXPECT_TRUE(isYes(on)) << toUtf8(on);
  // Nothing is trimmed, so "Yes " and " Yes" are off. Only ASCII letters fold, so a text with a
  // non-ASCII letter never matches.
  for (TextView off : {u"", u"Y", u"No", u"true", u"1", u"Yes ", u" Yes", u"Yess", u"Y\u00C9S"}) {
    EXPECT_FALSE(isYes(off)) << toUtf8(off);
  }
}

TEST_F(LauncherSettings, MainClassDotsBecomeSlashes) {
  LaunchSettings launcher;
  ASSERT_TRUE(read(launcher, kMainClassLine));
  EXPECT_EQ(launcher.mainClassName, u"com/example/App");
  EXPECT_EQ(launcher.mainModule, u"");
  EXPECT_EQ(output_, "");
  // The same LaunchSettings is read a second time. splitMainClass assigns both outputs on every
  // call, so the first read's empty module does not linger. Here the only "/" is at 11 and a "."
  // follows it, so the text is modular.
  ASSERT_TRUE(read(launcher, "[Java Runtime Environment]\nMain Class=com.example/com.example.App\n"));
  EXPECT_EQ(launcher.mainModule, u"com.example");
  EXPECT_EQ(launcher.mainClassName, u"com/example/App");
}

TEST(SplitMainClass, OnlyModuleSlashDottedClassNamesAModule) {
  struct Case {
    TextView text;
    TextView module;
    TextView className;
  };
  // Traced cases: "app/Main" has no "." after its slash, so it stays one class name.
  // "com.example/Main" is likewise not modular, and its dots become slashes. "/p.Main" has its
  // slash at 0, which fails slash > 0, so the whole text is the class name.
  const Case cases[] = {
      {u"com.example.app/com.example.app.Main", u"com.example.app", u"com/example/app/Main"},
      {u"app/p.Main", u"app", u"p/Main"},
      // Class names as they always were: dotted, slashed, in a package of one part, mixed.
      {u"com.example.App", u"", u"com/example/App"},
      {u"com/example/App", u"", u"com/example/App"},
      {u"app/Main", u"", u"app/Main"},
      {u"com.example/Main", u"", u"com/example/Main"},
      {u"Main", u"", u"Main"},
      // No module name before the slash.
      {u"/p.Main", u"", u"/p/Main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    // The module starts out non-empty, to show that a non-modular text clears it instead of
    // leaving it untouched.
    Text module = u"stale";
    Text className;
    splitMainClass(c.text, module, className);
    EXPECT_EQ(module, c.module);
    EXPECT_EQ(className, c.className);
  }
}

// readLauncherSettings reads "JVM Type" and the version limits before "Main Class" and returns
// false as soon as that key is empty. "1.6" parses with fill 0 into 1.6.0.0.
TEST_F(LauncherSettings, EmptyMainClassStopsTheReadAfterTheRuntimeChoice) {
  LaunchSettings launcher;
  EXPECT_FALSE(read(launcher,
                    "[Java Runtime Environment]\nMain Class=\nJVM Type=server\nSystem Path=C:\\s\n"
                    "Library Path=C:\\l\nMinimum Version=1.6\n"
                    "[Application]\nFailure Check=Yes\nOverride WorkingDir=Yes\n"
                    "Pair Product=C:\\p\\App32.exe\nPair Return Code=Yes\n"));
  EXPECT_EQ(output_, kMainClassMissingLine);
  // What comes before "Main Class" is read ...
  EXPECT_EQ(launcher.jvmType, kJvmServer);
  EXPECT_EQ(launcher.minimumVersion, (JreVersion{{1, 6, 0, 0}}));
  // ... and nothing after it.
  EXPECT_EQ(launcher.mainClassName, u"");
  EXPECT_FALSE(launcher.failureCheck);
  EXPECT_FALSE(launcher.overrideWorkingDir);
  EXPECT_EQ(launcher.systemPath, u"");
  EXPECT_EQ(launcher.libraryPath, u"");
  EXPECT_EQ(launcher.pairProduct, u"");
  EXPECT_FALSE(launcher.pairReturnCode);
}

// No App.ini is written, so every lookup is empty, the "Main Class" check fails and its line is
// printed. An empty "Maximum Version" parses as all zeros whatever the fill.
TEST_F(LauncherSettings, MissingSettingsFileReportsTheMainClass) {
  LaunchSettings launcher;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(readLauncherSettings(launcher));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), kMainClassMissingLine);
  // Every value read empty, so the defaults of an empty setting apply.
  EXPECT_EQ(launcher.maximumVersion, JreVersion::all(0));
  // readJvmSource sets both favour flags for an empty text but leaves searchBothKinds alone, so
  // the true seen here is LaunchSettings' own initial value.
  EXPECT_TRUE(launcher.jvmSource.favourJdk && launcher.jvmSource.favourJre &&
              launcher.jvmSource.searchBothKinds);
}

TEST_F(LauncherSettings, UnnamedSettingsFileFailsSilently) {
  // With this module path settingsFilePath gives no name, so the read returns false before
  // printing anything or reading any key.
  seam::setModulePath(path(u"App"));
  LaunchSettings launcher;
  EXPECT_FALSE(read(launcher, kMainClassLine));
  EXPECT_EQ(output_, "");
  EXPECT_EQ(launcher.mainClassName, u"");
}

TEST_F(LauncherSettings, VersionLimits) {
  struct Case {
    const char* ini;
    JreVersion minimum;
    JreVersion maximum;
  };
  // "any" is compared exactly. For the maximum it gives all parts 65535, and the open parts of
  // "1.7" are filled the same way, giving 1.7.65535.65535. In "1.6.0_22" the underscore introduces
  // the fourth part.
  const Case cases[] = {
      {"", {}, {}},
      {"Minimum Version=\nMaximum Version=\n", {}, {}},
      {"Minimum Version=any\nMaximum Version=any\n", {}, JreVersion::all(65535)},
      {"Minimum Version=1.6\nMaximum Version=1.7\n", {{1, 6, 0, 0}}, {{1, 7, 65535, 65535}}},
      {"Minimum Version=1.6.0_22\nMaximum Version=10\n",
       {{1, 6, 0, 22}},
       {{10, 65535, 65535, 65535}}},
      // "Any" is no keyword and holds no version.
      {"Minimum Version=Any\nMaximum Version=ANY\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    LaunchSettings launcher;
    ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + c.ini));
    EXPECT_EQ(launcher.minimumVersion, c.minimum);
    EXPECT_EQ(launcher.maximumVersion, c.maximum);
  }
}

TEST_F(LauncherSettings, ServiceModeAndOmitServiceName) {
  struct Case {
    const char* ini;
    bool serviceMode;
    bool omitServiceName;
  };
  // Any non-empty "Omit Service Name" counts, so "No" turns it on. "Service" with a capital letter
  // is not service mode, so the omit key is never read.
  const Case cases[] = {
      {"Application Type=service\nOmit Service Name=No\n", true, true},
      {"Application Type=service\n", true, false},
      {"Application Type=Service\nOmit Service Name=Yes\n", false, false},
      {"Application Type=console\nOmit Service Name=Yes\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    LaunchSettings launcher;
    ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + "[Application]\n" + c.ini));
    EXPECT_EQ(launcher.serviceMode, c.serviceMode);
    EXPECT_EQ(launcher.omitServiceName, c.omitServiceName);
  }
}

TEST_F(LauncherSettings, PreferredVersionsAreSplitUntrimmed) {
  struct Case {
    const char* value;
    TextList versions;
  };
  // Items keep their blanks. A leading separator gives an empty first item, but a trailing one
  // adds nothing: "1.6;;1.7;" has three items.
  const Case cases[] = {
      {"", {}},
      {"1.6", {u"1.6"}},
      {"1.6;;1.7;", {u"1.6", u"", u"1.7"}},
      {";1.6 ; 1.7", {u"", u"1.6 ", u" 1.7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LaunchSettings launcher;
    ASSERT_TRUE(
        read(launcher, std::string(kMainClassLine) + "Preferred versions=" + c.value + "\n"));
    EXPECT_EQ(launcher.preferredVersions, c.versions);
  }
}

TEST_F(LauncherSettings, KeywordsCompareExactly) {
  struct Case {
    const char* ini;
    JvmType jvmType;
    bool favourJdk, favourJre, searchBothKinds;
  };
  // Only the four exact "JVM Source" keywords set flags. Any other non-empty text, such as
  // "favor_jre" or "both", also sets searchBothKinds to false, so all three flags end up false. An
  // unknown "JVM Type" falls back to client.
  const Case cases[] = {
      {"", kJvmClient, true, true, true},
      {"JVM Type=server\nJVM Source=favor_JRE\n", kJvmServer, false, true, true},
      {"JVM Type=favor_server\nJVM Source=favor_JDK\n", kJvmFavorServer, true, false, true},
      {"JVM Type=Server\nJVM Source=only_JRE\n", kJvmClient, false, true, false},
      {"JVM Type=client\nJVM Source=only_JDK\n", kJvmClient, true, false, false},
      {"JVM Type=favor_Server\nJVM Source=favor_jre\n", kJvmClient, false, false, false},
      {"JVM Source=both\n", kJvmClient, false, false, false},
      // A value found only in the append section starts with a blank, so it is no keyword.
      {"[Java Runtime Environment+]\nJVM Type=server\nJVM Source=only_JDK\n", kJvmClient, false,
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    LaunchSettings launcher;
    ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + c.ini));
    EXPECT_EQ(launcher.jvmType, c.jvmType);
    EXPECT_EQ(launcher.jvmSource.favourJdk, c.favourJdk);
    EXPECT_EQ(launcher.jvmSource.favourJre, c.favourJre);
    EXPECT_EQ(launcher.jvmSource.searchBothKinds, c.searchBothKinds);
  }
}

TEST_F(LauncherSettings, VmProviderRowsIgnoreCase) {
  using Vendor = VmProvider::Vendor;
  // The flags of each Vendor are given in the order its brace initialisation takes them. The
  // lambda below compares them field by field by name.
  const Vendor both{true, true}, accepted{true, false}, neither{false, false};
  struct Case {
    const char* value;
    Vendor javaSoft, jRockit, ibm;
  };
  // "sun" matches no row of kVmProviders, so, like the empty text, it leaves the launcher's
  // defaults in place.
  const Case cases[] = {
      {"", both, neither, neither},
      {"sun", both, neither, neither},
      {"jrockit", neither, both, neither},
      {"JRockit", neither, both, neither},
      {"IBM", neither, neither, both},
      {"favor_sun", both, accepted, accepted},
      {"Favor_JRockit", accepted, both, accepted},
      {"favor_ibm", accepted, accepted, both},
      {"ANY", accepted, accepted, accepted},
  };
  auto same = [](const Vendor& a, const Vendor& b) {
    return a.accepted == b.accepted && a.favoured == b.favoured;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    LaunchSettings launcher;
    ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + "VM Provider=" + c.value + "\n"));
    EXPECT_TRUE(same(launcher.vmProvider.javaSoft, c.javaSoft));
    EXPECT_TRUE(same(launcher.vmProvider.jRockit, c.jRockit));
    EXPECT_TRUE(same(launcher.vmProvider.ibm, c.ibm));
  }
}

TEST_F(LauncherSettings, YesFlagsAndTexts) {
  LaunchSettings launcher;
  ASSERT_TRUE(read(launcher, std::string(kMainClassLine) +
                                 "System Path=C:\\sys\nLibrary Path=lib;%APPDATA%\\x\n"
                                 "[Application]\nFailure Check=YES\nOverride WorkingDir=yes\n"
                                 "Pair Product=..\\x86\\App32.exe\nPair Return Code=No\n"));
  EXPECT_TRUE(launcher.failureCheck);
  EXPECT_TRUE(launcher.overrideWorkingDir);
  EXPECT_FALSE(launcher.pairReturnCode);
  EXPECT_EQ(launcher.systemPath, u"C:\\sys");
  EXPECT_EQ(launcher.libraryPath, u"lib;%APPDATA%\\x");
  EXPECT_EQ(launcher.pairProduct, u"..\\x86\\App32.exe");

  // A fresh LaunchSettings is used, so overrideWorkingDir is false because the key is absent here,
  // not left over from the first read. "true" is not a yes-flag.
  LaunchSettings other;
  ASSERT_TRUE(read(other, std::string(kMainClassLine) +
                              "[Application]\nFailure Check=true\nPair Return Code=yEs\n"));
  EXPECT_FALSE(other.failureCheck);
  EXPECT_FALSE(other.overrideWorkingDir);
  EXPECT_TRUE(other.pairReturnCode);
}

TEST_F(LauncherSettings, DownloadUrlIsATextOfTheRuntimeSection) {
  LaunchSettings launcher;
  // The address is kept verbatim, including its "?" and "&".
  ASSERT_TRUE(read(launcher, std::string(kMainClassLine) +
                                 "Download URL=https://example.com/java17?os=win&arch=x64\n"));
  EXPECT_EQ(launcher.downloadUrl, u"https://example.com/java17?os=win&arch=x64");

  // Absent: no address of the settings' own; the dialog keeps its default.
  LaunchSettings none;
  ASSERT_TRUE(read(none, kMainClassLine));
  EXPECT_EQ(none.downloadUrl, u"");
}

TEST_F(LauncherSettings, StartupCacheIsOnForAutoAlone) {
  struct Case {
    const char* line;
    bool on;
  } cases[] = {{"", false},
               {"Startup Cache=auto\n", true},
               {"Startup Cache=AUTO\n", true},
               {"Startup Cache=off\n", false},
               {"Startup Cache=yes\n", false}};
  for (const Case& c : cases) {
    LaunchSettings launcher;
    ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + c.line));
    EXPECT_EQ(launcher.startupCache, c.on) << c.line;
  }
  // An append section gives " auto", which is no keyword.
  LaunchSettings appended;
  ASSERT_TRUE(read(appended, std::string(kMainClassLine) +
                                 "[Java Runtime Environment+]\nStartup Cache=auto\n"));
  EXPECT_FALSE(appended.startupCache);
}

TEST(SplashTimeLimitSeconds, WholeSecondsOfOneToSixHundredElseTheDefault) {
  struct Case {
    TextView text;
    uint32_t seconds;
  } cases[] = {{u"1", 1},     {u"5", 5},       {u"600", 600},  {u"007", 7},
               {u"", 30},     {u"0", 30},      {u"000", 30},   {u"601", 30},
               {u"-5", 30},   {u"+5", 30},     {u"5s", 30},    {u"5 ", 30},
               {u" 5", 30},   {u"2.5", 30},    {u"abc", 30},   {u"99999999999999999999", 30},
               {u"\u0665", 30}};
  for (const Case& c : cases) EXPECT_EQ(splashTimeLimitSeconds(c.text), c.seconds) << toUtf8(c.text);
}

TEST_F(LauncherSettings, SplashTimeLimitIsReadFromTheApplicationSection) {
  struct Case {
    const char* lines;
    uint32_t seconds;
  } cases[] = {{"", 30},
               {"[Application]\nSplash Time Limit=12\n", 12},
               {"[application]\nsplash time limit=600\n", 600},
               {"[Application]\nSplash Time Limit=0\n", 30},
               // The append section's value starts with a blank: no number.
               {"[Application+]\nSplash Time Limit=12\n", 30},
               // Not a key of the runtime section.
               {"Splash Time Limit=12\n", 30}};
  for (const Case& c : cases) {
    LaunchSettings launcher;
    ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + c.lines));
    EXPECT_EQ(launcher.splashTimeLimit, c.seconds) << c.lines;
  }
}

TEST_F(LauncherSettings, ProductInformationHasNoAppendSection) {
  LaunchSettings launcher;
  // The lowercase header still matches. The code given only in the append section is not read,
  // because readProductValue consults only the file's own value and then the built-in one.
  ASSERT_TRUE(read(launcher, std::string(kMainClassLine) +
                                 "[product information]\nproduct name=My: Tool\n"
                                 "[Product Information+]\nProduct Code={1234}\n"));
  EXPECT_EQ(launcher.productName, u"My: Tool");
  EXPECT_EQ(launcher.productCode, u"");
}

TEST_F(LauncherSettings, JrePathComesFromAnExistingPerUserFileOnNtOutsideServiceMode) {
  const std::string main = std::string(kMainClassLine) + "JRE Path=C:\\main\n" +
                           "[Product Information]\nProduct Name=My: Tool\nProduct Code={1}\n";
  // The per-user folder is built from the product name and code, and the ":" of "My: Tool" does
  // not appear in it.
  const TextView perUser = u"AppData\\My Tool\\{1}\\App.ini";
  struct Case {
    const char* what;
    bool nt;
    const char* applicationType;
    const char* perUserContent;  // null: no per-user file
    TextView jrePath;
  };
  // Once the per-user file exists, it is the only source of "JRE Path": a file without the key
  // gives an empty path, not the main file's C:\main.
  const Case cases[] = {
      {"per-user value", true, "", "[Java Runtime Environment]\nJRE Path=C:\\mine\n", u"C:\\mine"},
      {"per-user file without the key", true, "", "[Other]\nx=1\n", u""},
      {"per-user append section is not read", true, "",
       "[Java Runtime Environment+]\nJRE Path=C:\\mine\n", u""},
      {"no per-user file", true, "", nullptr, u"C:\\main"},
      {"not NT", false, "", "[Java Runtime Environment]\nJRE Path=C:\\mine\n", u"C:\\main"},
      {"service mode", true, "service", "[Java Runtime Environment]\nJRE Path=C:\\mine\n",
       u"C:\\main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Switches the answer isWindowsNt gives to readPerUserSettings for this case.
    seam::setWindowsNt(c.nt);
    // Removes any per-user file left by the previous case, so that a null content really means
    // there is no file.
    std::filesystem::remove_all(seam::nativePath(path(u"AppData")));
    if (c.perUserContent) writeFile(perUser, c.perUserContent);
    LaunchSettings launcher;
    ASSERT_TRUE(
        read(launcher, main + "[Application]\nApplication Type=" + c.applicationType + "\n"));
    EXPECT_EQ(launcher.jrePath, c.jrePath);
  }
}

TEST_F(LauncherSettings, VmParametersOfThePerUserFileAreKeptApart) {
  const std::string main = std::string(kMainClassLine) + "Virtual Machine Parameters=-Xmx1g\n" +
                           "[Product Information]\nProduct Name=My: Tool\nProduct Code={1}\n";
  const TextView perUser = u"AppData\\My Tool\\{1}\\App.ini";
  struct Case {
    const char* what;
    bool nt;
    const char* applicationType;
    const char* perUserContent;  // null: no per-user file
    TextView parameters;
  };
  // The user's parameters come only from the per-user file. The main file's -Xmx1g never appears
  // in userVmParameters, so every case without a usable per-user file expects an empty text.
  const Case cases[] = {
      {"per-user value", true, "", "[Java Runtime Environment]\nVirtual Machine Parameters=-Xmx2g -ea\n",
       u"-Xmx2g -ea"},
      {"per-user file without the key", true, "", "[Java Runtime Environment]\nJRE Path=C:\\j\n", u""},
      {"per-user append section is not read", true, "",
       "[Java Runtime Environment+]\nVirtual Machine Parameters=-Xmx2g\n", u""},
      {"no per-user file", true, "", nullptr, u""},
      {"not NT", false, "", "[Java Runtime Environment]\nVirtual Machine Parameters=-Xmx2g\n", u""},
      {"service mode", true, "service",
       "[Java Runtime Environment]\nVirtual Machine Parameters=-Xmx2g\n", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    seam::setWindowsNt(c.nt);
    std::filesystem::remove_all(seam::nativePath(path(u"AppData")));
    if (c.perUserContent) writeFile(perUser, c.perUserContent);
    LaunchSettings launcher;
    ASSERT_TRUE(
        read(launcher, main + "[Application]\nApplication Type=" + c.applicationType + "\n"));
    EXPECT_EQ(launcher.userVmParameters, c.parameters);
  }
}

TEST_F(LauncherSettings, JrePathFromTheMainFileIsLayered) {
  LaunchSettings launcher;
  ASSERT_TRUE(
      read(launcher, std::string(kMainClassLine) + "[Java Runtime Environment+]\nJRE Path=jre\n"));
  // With no plain value, the main file's layered lookup returns the append section's value with
  // its leading blank.
  EXPECT_EQ(launcher.jrePath, u" jre");
}

TEST_F(LauncherSettings, WildcardsInTheProductCodeMatchNoPerUserFile) {
  // A per-user file of another product must not stand in for this one's.
  writeFile(u"AppData\\Tool\\{1}\\App.ini", "[Java Runtime Environment]\nJRE Path=\n");
  LaunchSettings launcher;
  ASSERT_TRUE(read(launcher, std::string(kMainClassLine) + "JRE Path=C:\\main\n" +
                                 "[Product Information]\nProduct Name=Tool\nProduct Code=*\n"));
  EXPECT_EQ(launcher.jrePath, u"C:\\main");
}

}  // namespace
}  // namespace koru
