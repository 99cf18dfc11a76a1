/*
 * Tests how prepareEnvironment and publishJvmLocation shape the environment for the JVM, using
 * real setenv and the native seam's module-path, code-page and short-name hooks. The fixture sets
 * the module path to C:\App\app.exe, replaces the machine's PATH with Path=P0 and points the
 * runtime at C:\J\bin\server\jvm.dll, so expected values are built from those three. TearDown
 * restores them and unsets every variable a test writes. One LaunchParts object is passed as
 * settings, runtime and invocation at once.
 */
#include "jvm/jvm_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "jvm/launch_parts_test.h"
#include "platform/native_seam.h"
#include "platform/platform.h"

namespace koru {
namespace {

// Read through the launcher's own environmentVariable and converted to UTF-8, so results compare
// against plain string literals.
std::string variable(const char16_t* name) { return toUtf8(environmentVariable(name)); }

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seam::setModulePath(u"C:\\App\\app.exe");
    // Names compare without regard to case, so this machine's PATH would be the tests' Path.
    if (const char* path = getenv("PATH")) savedPath_ = path;
    unsetenv("PATH");
    setenv("Path", "P0", 1);
    launcher_.jvmLibraryPath = u"C:\\J\\bin\\server\\jvm.dll";
  }
  void TearDown() override {
    seam::setModulePath(u"\\opt\\koru\\koru.exe");
    for (const char* name : {"Path", "KORU_JVM_PATH", "KORU_JVM_HOME", "KORU_TEST_ROOT"}) {
      unsetenv(name);
    }
    if (!savedPath_.empty()) setenv("PATH", savedPath_.c_str(), 1);
  }
  LaunchParts launcher_;
  std::string savedPath_;
};

TEST(PublishJvmLocation, DerivesTheJavaHomeFromTheLibraryPath) {
  struct Case {
    TextView library;
    const char* home;
    TextView homeFolder;
  };
  const Case cases[] = {
      {u"C:\\J\\bin\\server\\jvm.dll", "C:\\J", u"C:\\J\\"},
      {u"C:\\J\\bin\\client\\jvm.dll", "C:\\J", u"C:\\J\\"},
      {u"C:\\Program Files\\Java\\jre\\bin\\server\\jvm.dll", "C:\\Program Files\\Java\\jre",
       u"C:\\Program Files\\Java\\jre\\"},
      // Fewer backslashes shorten the path only as far as they allow.
      {u"bin\\server\\jvm.dll", "bin", u""},
      {u"jvm.dll", "jvm.dll", u""},
      {u"", "", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.library));
    // The Java home is checked in both shapes: as KORU_JVM_HOME without a trailing backslash, and
    // from runtimeHomeFolder with one.
    publishJvmLocation(c.library);
    EXPECT_EQ(variable(u"KORU_JVM_PATH"), toUtf8(c.library));
    EXPECT_EQ(variable(u"KORU_JVM_HOME"), c.home);
    EXPECT_EQ(toUtf8(runtimeHomeFolder(c.library)), toUtf8(c.homeFolder));
  }
  unsetenv("KORU_JVM_PATH");
  unsetenv("KORU_JVM_HOME");
}

TEST_F(EnvironmentTest, ComposesTheLibraryPathAsTheFirstOption) {
  setenv("KORU_TEST_ROOT", "D:\\root", 1);
  struct Case {
    TextView setting;
    const char* value;
  };
  // Each expected value joins, with ';', the expanded setting, the executable folder C:\App\, '.',
  // the previous Path P0 and the runtime's lib folder C:\J\lib. A setting already ending in ';'
  // gets no second one.
  const Case cases[] = {
      {u"C:\\native", "C:\\native;C:\\App\\;.;P0;C:\\J\\lib"},
      {u"C:\\native;", "C:\\native;C:\\App\\;.;P0;C:\\J\\lib"},
      {u"%KORU_TEST_ROOT%\\dll;C:\\x", "D:\\root\\dll;C:\\x;C:\\App\\;.;P0;C:\\J\\lib"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.setting));
    LaunchParts launcher;
    launcher.jvmLibraryPath = launcher_.jvmLibraryPath;
    launcher.libraryPath = Text(c.setting);
    launcher.jvmOptions = {"-Dother"};
    prepareEnvironment(launcher, launcher, launcher);
    EXPECT_EQ(toUtf8(launcher.libraryPath), c.value);
    EXPECT_EQ(launcher.jvmOptions, (JvmOptionList{std::string("-Djava.library.path=") + c.value, "-Dother"}));
    // prepareEnvironment rewrites Path, so it is reset to P0 before the next case.
    setenv("Path", "P0", 1);
  }
}

TEST_F(EnvironmentTest, GivesTheLibraryPathInAFormTheJvmReads) {
  // Under a Latin-1 code page, the CJK folder in the setting can reach the JVM only through the
  // short name registered here, C:\_~1.
  seam::setJvmCodePage(seam::JvmCodePage::latin1);
  seam::setShortPathName(u"C:\\\u4E2D", u"C:\\_~1");
  setenv("Path", "P0;D:\\\xD0\x96", 1);
  launcher_.libraryPath = u"C:\\\u4E2D\\dll";
  launcher_.jvmOptions = {"-Dother"};
  EXPECT_TRUE(prepareEnvironment(launcher_, launcher_, launcher_));
  // The inherited Path's folder without a form the JVM reads is left out of the option only.
  EXPECT_EQ(launcher_.jvmOptions,
            (JvmOptionList{"-Djava.library.path=C:\\_~1\\dll;C:\\App\\;.;P0;C:\\J\\lib", "-Dother"}));
  EXPECT_EQ(toUtf8(launcher_.libraryPath), "C:\\\xE4\xB8\xAD\\dll;C:\\App\\;.;P0;D:\\\xD0\x96;C:\\J\\lib");

  // The same kind of folder without a registered short name cannot be given at all.
  // prepareEnvironment returns false, prints the error line and adds no option.
  LaunchParts refused;
  refused.jvmLibraryPath = launcher_.jvmLibraryPath;
  refused.libraryPath = u"D:\\\u4E2D";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(prepareEnvironment(refused, refused, refused));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("The path D:\\\xE4\xB8\xAD cannot be given"), std::string::npos);
  EXPECT_TRUE(refused.jvmOptions.empty());
  // The seam's code page and short name are process-wide, so they are put back here for the tests
  // that follow.
  seam::setJvmCodePage(seam::JvmCodePage::utf8);
  seam::setShortPathName(u"", u"");
}

TEST_F(EnvironmentTest, AddsNoLibraryPathOptionWithoutTheSetting) {
  // Without "Library Path", no option is added and the setting stays empty, but the JVM location
  // is published all the same.
  prepareEnvironment(launcher_, launcher_, launcher_);
  EXPECT_TRUE(launcher_.jvmOptions.empty());
  EXPECT_TRUE(launcher_.libraryPath.empty());
  EXPECT_EQ(variable(u"KORU_JVM_PATH"), "C:\\J\\bin\\server\\jvm.dll");
  EXPECT_EQ(variable(u"KORU_JVM_HOME"), "C:\\J");
}

TEST_F(EnvironmentTest, EndsPathWithTheRuntimeBinFolder) {
  setenv("KORU_TEST_ROOT", "C:\\Windows", 1);
  struct Case {
    TextView systemPath;
    const char* path;
  };
  // The runtime's bin folder C:\J\bin always comes last, after the expanded "System Path" and P0;
  // a trailing ';' in the setting is not doubled.
  const Case cases[] = {
      {u"", "P0;C:\\J\\bin"},
      {u"C:\\tools", "C:\\tools;P0;C:\\J\\bin"},
      {u"C:\\tools;", "C:\\tools;P0;C:\\J\\bin"},
      {u"%KORU_TEST_ROOT%\\system32", "C:\\Windows\\system32;P0;C:\\J\\bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.systemPath));
    setenv("Path", "P0", 1);
    launcher_.systemPath = Text(c.systemPath);
    prepareEnvironment(launcher_, launcher_, launcher_);
    EXPECT_EQ(variable(u"Path"), c.path);
  }
}

TEST_F(EnvironmentTest, PutsThePreviousPathAndRealFoldersInLiterally) {
  // A runtime folder whose name looks like a reference is not expanded.
  setenv("KORU_TEST_ROOT", "expanded", 1);
  setenv("Path", "C:\\a%KORU_TEST_ROOT%b", 1);
  launcher_.jvmLibraryPath = u"C:\\%KORU_TEST_ROOT%\\bin\\server\\jvm.dll";
  launcher_.libraryPath = u"C:\\native";
  prepareEnvironment(launcher_, launcher_, launcher_);
  EXPECT_EQ(variable(u"Path"), "C:\\a%KORU_TEST_ROOT%b;C:\\%KORU_TEST_ROOT%\\bin");
  EXPECT_EQ(toUtf8(launcher_.libraryPath),
            "C:\\native;C:\\App\\;.;C:\\a%KORU_TEST_ROOT%b;C:\\%KORU_TEST_ROOT%\\lib");
}

TEST_F(EnvironmentTest, LeavesOutAPathThatIsNotSet) {
  // With no Path at all, its entry and the ';' that would follow it are left out of both Path and
  // the library path.
  unsetenv("Path");
  launcher_.systemPath = u"C:\\tools";
  launcher_.libraryPath = u"C:\\native";
  prepareEnvironment(launcher_, launcher_, launcher_);
  EXPECT_EQ(variable(u"Path"), "C:\\tools;C:\\J\\bin");
  EXPECT_EQ(toUtf8(launcher_.libraryPath), "C:\\native;C:\\App\\;.;C:\\J\\lib");
}

TEST_F(EnvironmentTest, LeavesOutTheExecutableFolderWhenItCannotBeRead) {
  // An empty module path makes modulePath fail. The error line is printed and the executable
  // folder is left out, leaving two ';' in a row, and composition still goes on.
  seam::setModulePath(u"");
  launcher_.libraryPath = u"C:\\native";
  testing::internal::CaptureStdout();
  prepareEnvironment(launcher_, launcher_, launcher_);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: Windows exception: failed to get the module path (errno = 5).\n \n");
  EXPECT_EQ(toUtf8(launcher_.libraryPath), "C:\\native;;.;P0;C:\\J\\lib");
}

}  // namespace
}  // namespace koru
