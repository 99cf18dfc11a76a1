/*
 * Tests for JVM option assembly: splitting settings texts, removing quotes, cutting VM parameters
 * at blanks outside quotes, rewriting memory forms and taking the stack size, expanding
 * environment references, and assembleJvmOptions run end to end. The fixture makes a scratch
 * folder F and points the module path at F\app.exe through the seam, so the settings file and the
 * executable's folder both resolve inside F. Reported errors are checked by capturing stdout. A
 * single LaunchParts is passed as settings, runtime, session and invocation at once, so one object
 * both feeds the assembly and collects its results.
 */
#include "jvm/jvm_options.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "jvm/jvm_environment.h"
#include "jvm/launch_parts_test.h"
#include "platform/native_seam.h"
#include "platform/scratch_folder_test.h"

namespace koru {
namespace {

// A scratch executable folder F: the module path is F\app.exe and the settings file F\app.ini.
class OptionAssemblyTest : public ::testing::Test {
 protected:
  // The assertion ends the test before the module path is moved, so a scratch folder that could
  // not be made never leaves a test reading settings from a missing F.
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    seam::setModulePath(executable());
  }

  // The module path is pointed back outside the scratch folder, so the next test does not start
  // from this test's F.
  void TearDown() override { seam::setModulePath(u"\\opt\\koru\\koru.exe"); }

  Text executable() const { return scratch_.path(u"app.exe"); }

  void writeIni(const std::string& content) const { scratch_.write(u"app.ini", content); }

  // One byte is enough for a directory search to list the file; parent folders are made as needed,
  // which the folder named sub.jar below relies on.
  void touch(TextView relative) const { scratch_.write(relative, "x"); }

  // Assembles with a class path setting alone and answers the class path option's value.
  std::string classPathFor(const std::string& setting, const std::string& embedded = "") {
    // An empty Embedded Jar value does not add the executable to the class path; the
    // PutsTheExecutableOnTheClassPath test passes "yes" forms explicitly.
    writeIni("[Class Path]\nClass Path=" + setting + "\n[Application]\nEmbedded Jar=" + embedded + "\n");
    LaunchParts launcher;
    testing::internal::CaptureStdout();
    bool assembled = assembleJvmOptions(launcher, launcher, launcher, launcher);
    std::string output = testing::internal::GetCapturedStdout();
    // A failure comes back as one string holding the report, so a caller can compare a single
    // value in both cases.
    if (!assembled) return "(failed) " + output;
    EXPECT_EQ(output, "");
    const std::string prefix = "-Djava.class.path=";
    // No library path or module option is added before it here, so the class path option is the
    // first option.
    std::string option(launcher.jvmOptions[0].view());
    EXPECT_EQ(option.substr(0, prefix.size()), prefix);
    return option.substr(prefix.size());
  }

  // The scratch folder in UTF-8, the prefix that every resolved entry is expected to start with.
  std::string f() const { return toUtf8(scratch_.folder()); }

  ScratchFolder scratch_{"options"};
};

// Empty pieces are kept because resolveClassPathEntry reads an empty piece as the executable's
// folder; a final separator gives no trailing piece, so "a;" does not add that folder.
TEST(SplitAtSeparator, KeepsEmptyPiecesButNoneAfterAFinalSeparator) {
  EXPECT_EQ(splitAtSeparator(u"\\a.jar;;\\b.jar", u";"), (TextList{u"\\a.jar", u"", u"\\b.jar"}));
  EXPECT_EQ(splitAtSeparator(u";a;", u";"), (TextList{u"", u"a"}));
  EXPECT_EQ(splitAtSeparator(u"", u";"), TextList{});
  EXPECT_EQ(splitAtSeparator(u"a", u";"), TextList{u"a"});
}

TEST(RemoveQuotes, RemovesClosedPairsAndKeepsLoneQuotes) {
  struct Case {
    TextView text;
    TextView result;
  };
  // Worked case "a"""b": the first pair closes on the second of two quotes in a row, leaving
  // a""b"; the search resumes at the remaining quote, and the next pair removes it with the last
  // one, giving a"b.
  const Case cases[] = {
      {u"-Dp=\"a b\"", u"-Dp=a b"},
      {u"\"-Dp\"=x", u"-Dp=x"},
      {u"a\"b\"c\"d\"e", u"abcde"},
      {u"-Dp=\"a", u"-Dp=\"a"},
      {u"\"a\"\"b", u"a\"b"},
      {u"\"\"", u""},
      {u"\"\"\"\"", u"\"\""},
      {u"\"a\"\"\"b\"", u"a\"b"},
      {u"x\"", u"x\""},
      {u"plain", u"plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    Text text(c.text);
    removeQuotes(text);
    EXPECT_EQ(toUtf8(text), toUtf8(c.result));
  }
}

TEST(SplitVmParameters, CutsAtBlanksOutsideQuotes) {
  struct Case {
    TextView text;
    TextList parameters;
  };
  // Worked case -Da="x""y z": the quoted section closes at the doubled quote, so the blank after y
  // ends the parameter; removeQuotes then keeps one quote, giving -Da=x"y, and z" becomes a
  // parameter of its own.
  const Case cases[] = {
      {u"", {}},
      {u"   ", {}},
      {u"-Xmx512m  -Dp=\"a b\" -ea", {u"-Xmx512m", u"-Dp=a b", u"-ea"}},
      {u" -ea", {u"-ea"}},
      {u"-ea   ", {u"-ea"}},
      {u"-Da=\"x y\"z\"u v\" -Db", {u"-Da=x yzu v", u"-Db"}},
      // An unclosed quote groups nothing and stays in the parameter.
      {u"-Da=\"x y", {u"-Da=\"x", u"y"}},
      {u"-Da=x\" -Db", {u"-Da=x\"", u"-Db"}},
      // Two quotes in a row close on the second one, and the first one is content.
      {u"-Da=\"x y\"\" -Db", {u"-Da=x y\"", u"-Db"}},
      {u"-Da=\"x\"\"y z\" -Db", {u"-Da=x\"y", u"z\"", u"-Db"}},
      {u"\"-Dp=a b\"", {u"-Dp=a b"}},
      {u"-Dp=\"\" -Dq", {u"-Dp=", u"-Dq"}},
      {u"a\tb", {u"a\tb"}},
      // Quotes with nothing or only blanks between them leave no option: a JVM refuses an empty
      // or blank one.
      {u"-Xmx1g \"\"", {u"-Xmx1g"}},
      {u"\" \" -ea", {u"-ea"}},
      {u"\"\"  \"   \"", {}},
      {u"\"\"\"", {u"\""}},
      {u"\"\t\"", {u"\t"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    TextList parameters;
    uint64_t stackSize = 0;
    splitVmParameters(c.text, parameters, stackSize);
    EXPECT_EQ(parameters, c.parameters);
  }
}

TEST(SplitVmParameters, RewritesMemoryFormsAndTakesTheLastStackSize) {
  // The first value is the memory that percent forms are measured against: 50P of 8 GiB is 4194304
  // KB, and 1P is 8388608 KB / 100, which rounds down to 83886 KB.
  seam::setMemory(8ull << 30, 128ull << 40);
  struct Case {
    TextView text;
    TextList parameters;
    uint64_t stackSize;
  };
  // Only "-Xmx" in that exact case is a memory form, and only "-Xss" in that exact case sets the
  // stack size; "-xmx50P" and "-XSS2m" pass through unchanged.
  const Case cases[] = {
      {u"-Xmx50P -xmx50P", {u"-Xmx4194304K", u"-xmx50P"}, 77},
      {u"-Xss2m", {u"-Xss2m"}, 2097152},
      {u"-Xss1024k -Xmx1g", {u"-Xss1024k", u"-Xmx1g"}, 1048576},
      {u"\"-Xss1048576\"", {u"-Xss1048576"}, 1048576},
      // One percent of 8 GiB: the rewritten kilobytes decide the stack size.
      {u"-Xss1P", {u"-Xss83886K"}, 83886ull * 1024},
      // The last "-Xss" decides, also when it does not read.
      {u"-Xss2m -Xss", {u"-Xss2m", u"-Xss"}, 0},
      {u"-Xss2m -Xss:1m", {u"-Xss2m", u"-Xss:1m"}, 0},
      {u"-XSS2m", {u"-XSS2m"}, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.text));
    TextList parameters;
    // 77 is a marker: a case that names no "-Xss" must leave it as it is.
    uint64_t stackSize = 77;
    splitVmParameters(c.text, parameters, stackSize);
    EXPECT_EQ(parameters, c.parameters);
    EXPECT_EQ(stackSize, c.stackSize);
  }
}

TEST(FindParameterEnd, StartsAtTheGivenIndex) {
  // The search starts at index 3, not at 0, so the blank at index 2 is never seen.
  EXPECT_EQ(findParameterEnd(u"ab cd ef", 3), 5u);
  // The quote at index 3 closes at index 7, so the blank inside the quotes is skipped and the next
  // blank, at index 8, ends the parameter.
  EXPECT_EQ(findParameterEnd(u"ab \"c d\" e", 3), 8u);
  EXPECT_EQ(findParameterEnd(u"ab cd", 3), 5u);
}

TEST(ExpandEnvironment, ReplacesKnownReferencesOnly) {
  setenv("KORU_TEST_APPDIR", "C:\\app", 1);
  unsetenv("KORU_TEST_UNSET");
  Text text = u"%KORU_TEST_APPDIR%\\lib;%KORU_TEST_UNSET%\\x;100%";
  expandEnvironment(text);
  // An unset variable's reference stays as written, and so does the lone trailing percent sign.
  EXPECT_EQ(toUtf8(text), "C:\\app\\lib;%KORU_TEST_UNSET%\\x;100%");
  unsetenv("KORU_TEST_APPDIR");
}

TEST_F(OptionAssemblyTest, ResolvesRelativeAndWildcardPieces) {
  touch(u"lib\\a.jar");
  touch(u"lib\\b.jar");
  touch(u"lib\\notes.txt");
  touch(u"app.jar");
  touch(u"lib\\sub.jar\\inner");  // a folder whose name matches the pattern

  // The pattern leaves out notes.txt but matches the folder sub.jar; the entries are sorted
  // because the file system's listing order is not fixed.
  std::string wildcard = classPathFor("\\lib\\*.jar");
  std::vector<std::string> entries;
  for (const Text& piece : splitAtSeparator(fromUtf8(wildcard), u";")) entries.push_back(toUtf8(piece));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{f() + "\\lib\\a.jar", f() + "\\lib\\b.jar",
                                               f() + "\\lib\\sub.jar"}));
  // Every entry is followed by ';', so the split above yields no trailing empty piece.
  EXPECT_EQ(wildcard.back(), ';');

  EXPECT_EQ(classPathFor("\\app.jar"), f() + "\\app.jar;");
  // Without the leading backslash the piece still names something inside F, and a piece
  // written with '/' keeps its folder in front of every match.
  EXPECT_EQ(classPathFor("app.jar"), f() + "\\app.jar;");
  // A relative piece that does not start with a separator gets a backslash after F, and the prefix
  // runs to the last '/' or '\', so "\lib/" stays in front of the match.
  EXPECT_EQ(classPathFor("lib/a*.jar"), f() + "\\lib/a.jar;");
  // This piece already starts with a separator, so none is added, and its '/' is kept as written.
  EXPECT_EQ(classPathFor("/lib\\b*"), f() + "/lib\\b.jar;");
  // Missing files and wildcards without a match add nothing at all, not even a separator.
  EXPECT_EQ(classPathFor("\\app.jar;\\missing.jar;\\lib\\*.zip"), f() + "\\app.jar;");
  // The empty middle piece searches F itself, which exists.
  touch(u"b.jar");
  // For the empty piece the search path is F itself; its prefix ends before F's own name and the
  // match is that name, so the entry is F followed by ';'.
  EXPECT_EQ(classPathFor("\\app.jar;;\\b.jar"), f() + "\\app.jar;" + f() + ";" + f() + "\\b.jar;");
  // A piece with two leading backslashes is absolute; with '*' it is still searched.
  EXPECT_EQ(classPathFor("\\" + f() + "\\lib\\a*.jar"), "\\" + f() + "\\lib\\a.jar;");
}

TEST_F(OptionAssemblyTest, KeepsAbsolutePiecesUnchecked) {
  // An absolute piece without '*' is copied as written, with no check that it exists.
  EXPECT_EQ(classPathFor("C:\\x\\y.jar"), "C:\\x\\y.jar;");
  EXPECT_EQ(classPathFor("\\\\server\\share\\z.jar;D:"), "\\\\server\\share\\z.jar;D:;");
  setenv("KORU_TEST_APPDIR", "C:\\app", 1);
  // Expansion happens piece by piece before the absolute test, so the expanded piece counts as
  // absolute.
  EXPECT_EQ(classPathFor("%KORU_TEST_APPDIR%\\lib\\x.jar"), "C:\\app\\lib\\x.jar;");
  unsetenv("KORU_TEST_APPDIR");
  // A one-character piece is relative, and "x" is not beside the executable.
  EXPECT_EQ(classPathFor("C;x"), "(failed) Error: Java Class Path was not specified in INI file. \n");
}

TEST_F(OptionAssemblyTest, PutsTheExecutableOnTheClassPath) {
  Text exe = executable();
  // The value is compared without regard to case; with an empty class path the executable stands
  // alone, without a separator in front of it.
  EXPECT_EQ(classPathFor("", "yEs"), toUtf8(exe));
  touch(u"app.jar");
  // The class path already ends in ';', so none is added before the executable, and nothing
  // follows it.
  EXPECT_EQ(classPathFor("\\app.jar", "YES"), f() + "\\app.jar;" + toUtf8(exe));
  EXPECT_EQ(classPathFor("\\app.jar", "no"), f() + "\\app.jar;");
}

TEST_F(OptionAssemblyTest, TakesFileNamesFromTheFileSystemLiterally) {
  setenv("KORU_TEST_VAR", "expanded", 1);
  touch(u"lib\\%KORU_TEST_VAR%.jar");
  // A name listed by the file system is taken literally, so the reference in the file name is not
  // expanded.
  EXPECT_EQ(classPathFor("\\lib\\*.jar"), f() + "\\lib\\%KORU_TEST_VAR%.jar;");
  unsetenv("KORU_TEST_VAR");
}

TEST_F(OptionAssemblyTest, ReportsAnEmptyClassPathAndStops) {
  writeIni(
      "[Class Path]\nClass Path=\\missing.jar\n"
      "[Java Runtime Environment]\nVirtual Machine Parameters=-Xss2m -ea\n"
      "[Application]\nOutput File=out.log\nCmd=a b\n");
  LaunchParts launcher;
  launcher.arguments = {u"first"};
  launcher.jvmOptions = {"-Djava.library.path=x"};
  testing::internal::CaptureStdout();
  // The class path check fails before VM parameters, files and Cmd are read, so whatever the
  // invocation held before stays as it was.
  EXPECT_FALSE(assembleJvmOptions(launcher, launcher, launcher, launcher));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: Java Class Path was not specified in INI file. \n");
  EXPECT_EQ(launcher.jvmOptions, (JvmOptionList{"-Djava.library.path=x"}));
  EXPECT_EQ(launcher.arguments, TextList{u"first"});
  EXPECT_TRUE(launcher.outputFile.empty());
  EXPECT_TRUE(launcher.cmdText.empty());
  // "-Xss2m" from the settings never applied, because the VM parameters were not read.
  EXPECT_EQ(launcher.threadStackSize, 0u);
}

TEST_F(OptionAssemblyTest, GivesClassPathsInAFormTheJvmReadsOrStops) {
  // With Latin-1 as the JVM's code page, é is representable but the CJK character is not; the seam
  // gives only the C: folder a short form.
  seam::setJvmCodePage(seam::JvmCodePage::latin1);
  seam::setShortPathName(u"C:\\\u4E2D", u"C:\\_~1");
  struct Case {
    const char* what;
    std::string settings;
    bool refused;
    JvmOptionList options;
  };
  const Case cases[] = {
      {"a short form for the folder", "[Class Path]\nClass Path=C:\\\xE4\xB8\xAD\\app.jar\n", false,
       {"-Djava.class.path=C:\\_~1\\app.jar;", "-Dp=\xE9"}},
      {"no short form", "[Class Path]\nClass Path=D:\\\xE4\xB8\xAD\\app.jar\n", true, {}},
      {"a parameter outside the code page",
       "[Class Path]\nClass Path=C:\\a.jar\n[Java Runtime Environment]\nVirtual Machine Parameters=-Dp=\xC3\xA9 "
       "-Dq=\xE4\xB8\xAD\n",
       true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string settings = c.settings;
    // Cases without their own parameters get one that Latin-1 can carry, so the first case shows
    // it passing.
    if (settings.find("Virtual") == std::string::npos) {
      settings += "[Java Runtime Environment]\nVirtual Machine Parameters=-Dp=\xC3\xA9\n";
    }
    writeIni(settings + "[Application]\nEmbedded Jar=no\n");
    LaunchParts launcher;
    testing::internal::CaptureStdout();
    bool assembled = assembleJvmOptions(launcher, launcher, launcher, launcher);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(assembled, !c.refused);
    EXPECT_EQ(launcher.textRefused, c.refused);
    EXPECT_EQ(output.empty(), !c.refused) << output;
    // A refusal clears every option, including the class path and the parameters already taken.
    EXPECT_EQ(launcher.jvmOptions, c.options);
  }
  // Both seams are put back so the tests that follow see the UTF-8 code page and no short form.
  seam::setJvmCodePage(seam::JvmCodePage::utf8);
  seam::setShortPathName(u"", u"");
}

TEST_F(OptionAssemblyTest, StopsSilentlyWithoutASettingsFile) {
  seam::setModulePath(scratch_.path(u"app"));  // no '.', so no settings file name
  LaunchParts launcher;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(assembleJvmOptions(launcher, launcher, launcher, launcher));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The settings file name is the first step, so nothing is reported and nothing is appended.
  EXPECT_TRUE(launcher.jvmOptions.empty());
}

TEST_F(OptionAssemblyTest, FillsOptionsFilesAndArgumentsInOrder) {
  setenv("KORU_TEST_LOGS", "C:\\logs", 1);
  setenv("KORU_TEST_SIZE", "256m", 1);
  setenv("KORU_TEST_WORD", "w", 1);
  setenv("KORU_TEST_BLANKS", "  ", 1);
  // Names compare without regard to case, so this machine's PATH would be the test's Path.
  std::string savedPath = getenv("PATH") ? getenv("PATH") : "";
  unsetenv("PATH");
  setenv("Path", "P0", 1);
  touch(u"app.jar");
  writeIni(
      "[Class Path]\nClass Path=\\app.jar\n"
      "[Java Runtime Environment]\n"
      // Empty quotes and a variable of blanks give no option.
      "Virtual Machine Parameters=-Xmx%KORU_TEST_SIZE%  -Dp=\"a b\" \"\" -Xss1024k %KORU_TEST_BLANKS% -ea\n"
      "[Application]\nEmbedded Jar=no\n"
      "Output File=%KORU_TEST_LOGS%\\out.log\nError File=%KORU_TEST_LOGS%\\err.log\n"
      "Cmd=x \"\" \"b c\" %KORU_TEST_WORD%\n");

  LaunchParts launcher;
  launcher.arguments = {u"cli"};
  launcher.jvmLibraryPath = u"C:\\J\\bin\\server\\jvm.dll";
  launcher.libraryPath = u"C:\\native";
  // Environment preparation runs first and adds the library path option, so the class path option
  // comes second.
  prepareEnvironment(launcher, launcher, launcher);
  ASSERT_TRUE(assembleJvmOptions(launcher, launcher, launcher, launcher));

  // The parameters keep their written order; the empty quotes and the reference that expands to
  // blanks leave no option.
  EXPECT_EQ(launcher.jvmOptions,
            (JvmOptionList{"-Djava.library.path=C:\\native;" + f() + "\\;.;P0;C:\\J\\lib",
                           "-Djava.class.path=" + f() + "\\app.jar;", "-Xmx256m", "-Dp=a b",
                           "-Xss1024k", "-ea"}));
  EXPECT_EQ(launcher.threadStackSize, 1048576u);
  EXPECT_EQ(toUtf8(launcher.outputFile), "C:\\logs\\out.log");
  EXPECT_EQ(toUtf8(launcher.errorFile), "C:\\logs\\err.log");
  EXPECT_EQ(toUtf8(launcher.cmdText), "x \"\" \"b c\" w");
  // The command line's argument stays first; the "" token of Cmd is empty after splitting and is
  // dropped.
  EXPECT_EQ(launcher.arguments, (TextList{u"cli", u"x", u"b c", u"w"}));

  for (const char* name : {"KORU_TEST_LOGS", "KORU_TEST_SIZE", "KORU_TEST_WORD", "KORU_TEST_BLANKS",
                           "Path", "KORU_JVM_PATH", "KORU_JVM_HOME"}) {
    unsetenv(name);
  }
  if (!savedPath.empty()) setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(OptionAssemblyTest, ModuleOptionsComeBeforeTheParametersAndTheUsersLast) {
  touch(u"mods\\a.jar");
  touch(u"mods\\b.jar");
  touch(u"mods\\notes.txt");
  writeIni(
      "[Java Runtime Environment]\n"
      "Module Path=\\mods\\*.jar;%KORU_TEST_MISSING%\n"
      "Add Opens=java.base/java.lang\nAdd Exports=java.base/sun.nio.ch\n"
      "Enable Native Access=app\n"
      "Virtual Machine Parameters=-Xmx1g -Xss1m\n");
  LaunchParts launcher;
  launcher.mainModule = u"app";
  // The module options the assembly gives depend on this release; the Java 8 test below gets none
  // at all.
  launcher.version = JreVersion{{17, 0, 2, 0}};
  launcher.userVmParameters = u"-Xmx2g \"-Dwho=a user\" -Xss2m";
  // A main class in a module needs no class path: nothing is reported.
  testing::internal::CaptureStdout();
  bool assembled = assembleJvmOptions(launcher, launcher, launcher, launcher);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(assembled);
  std::vector<std::string> options;
  for (const NarrowText& option : launcher.jvmOptions) options.emplace_back(option.view());
  // Matches come in the order the file system lists them.
  std::string modulePath = options.empty() ? "" : options[0];
  // The unset reference stays literal, names a relative piece in F and matches nothing, so only
  // the two jars form the module path.
  EXPECT_TRUE(modulePath == "--module-path=" + f() + "\\mods\\a.jar;" + f() + "\\mods\\b.jar" ||
              modulePath == "--module-path=" + f() + "\\mods\\b.jar;" + f() + "\\mods\\a.jar")
      << modulePath;
  EXPECT_EQ(std::vector<std::string>(options.begin() + std::min<size_t>(1, options.size()), options.end()),
            (std::vector<std::string>{"-Djdk.module.main=app", "--add-opens=java.base/java.lang=ALL-UNNAMED",
                                      "--add-exports=java.base/sun.nio.ch=ALL-UNNAMED",
                                      "--enable-native-access=app", "-Xmx1g", "-Xss1m", "-Xmx2g",
                                      "-Dwho=a user", "-Xss2m"}));
  // The user's -Xss2m is the last "-Xss", so it decides over the settings' -Xss1m: 2 × 1024 × 1024
  // = 2097152.
  EXPECT_EQ(launcher.threadStackSize, 2097152u);
}

TEST_F(OptionAssemblyTest, ModuleSettingsOnJava8LeaveTheClassPathAlone) {
  touch(u"app.jar");
  touch(u"mods\\a.jar");
  writeIni(
      "[Class Path]\nClass Path=\\app.jar\n"
      "[Java Runtime Environment]\nModule Path=\\mods\\a.jar\nAdd Opens=java.base/java.lang\n"
      "Enable Native Access=ALL-UNNAMED\n");
  LaunchParts launcher;
  launcher.version = JreVersion{{1, 8, 0, 392}};
  ASSERT_TRUE(assembleJvmOptions(launcher, launcher, launcher, launcher));
  // With a Java 8 version none of the module settings produce options, and the class path option
  // is all that is left.
  EXPECT_EQ(launcher.jvmOptions, (JvmOptionList{"-Djava.class.path=" + f() + "\\app.jar;"}));
}

TEST_F(OptionAssemblyTest, LeavesUnsetFilesAndCmdEmpty) {
  touch(u"app.jar");
  writeIni("[Class Path]\nClass Path=\\app.jar\n");
  LaunchParts launcher;
  ASSERT_TRUE(assembleJvmOptions(launcher, launcher, launcher, launcher));
  EXPECT_EQ(launcher.jvmOptions, (JvmOptionList{"-Djava.class.path=" + f() + "\\app.jar;"}));
  EXPECT_TRUE(launcher.outputFile.empty());
  EXPECT_TRUE(launcher.errorFile.empty());
  EXPECT_TRUE(launcher.arguments.empty());
  // Without any "-Xss" the stack size stays 0, which leaves the choice to the JVM's default.
  EXPECT_EQ(launcher.threadStackSize, 0u);
}

}  // namespace
}  // namespace koru
