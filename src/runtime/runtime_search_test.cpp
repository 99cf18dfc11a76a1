/*
 * These tests drive the runtime search through SearchSubject, one object that is both the launch
 * settings the search reads and the chosen runtime it fills. Each test works in scratch folder
 * trees whose JVM libraries are short PE headers naming a machine, while the module path, registry
 * and NT flag are set through the seam functions. The fixture places the executable under the
 * tree, clears JAVA_HOME and restores the current folder. The cases check the search order,
 * hand-over to the paired product, what the observer hears, architecture errors, the console text
 * when no dialog appears, and where a chosen folder is stored.
 */
#include "runtime/runtime_search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/native_seam.h"
#include "platform/platform.h"
#include "runtime/scratch_folder_test.h"
#include "runtime/search_subject_test.h"

namespace koru {
namespace {

// TearDown sets the module path back to this value so that it no longer points into a test's
// scratch tree.
const Text kDefaultModulePath = u"\\opt\\koru\\koru.exe";

// Every test runs with the executable at <scratch>\app\koru.exe and leaves the seam, the
// current folder and APPDATA as it found them.
class RuntimeSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here ends SetUp, and gtest then skips the test body.
    ASSERT_TRUE(tree.ok());
    // The runtime search ends with JAVA_HOME; the machine's own must not take part.
    const char* javaHome = getenv("JAVA_HOME");
    // Presence is kept apart from the value so that TearDown restores JAVA_HOME only when it
    // existed. Tests that set it unset it themselves.
    hadJavaHome = javaHome != nullptr;
    if (javaHome) savedJavaHome = javaHome;
    unsetenv("JAVA_HOME");
    // getcwd with a null buffer and size 0 allocates the buffer with malloc, so it is copied into
    // the string and released with free.
    char* folder = getcwd(nullptr, 0);
    ASSERT_NE(folder, nullptr);
    savedFolder = folder;
    free(folder);
    // Points the module path at <tree>\app\koru.exe, which makes <tree>\app the private runtime
    // folder.
    placeExecutable(tree);
  }
  void TearDown() override {
    // Puts back the defaults that some tests change: the module path and an NT system.
    seam::setModulePath(kDefaultModulePath);
    seam::setWindowsNt(true);
    if (hadJavaHome) setenv("JAVA_HOME", savedJavaHome.c_str(), 1);
    // Only RelativeJrePathStaysRelative changes the current folder, but every test returns to the
    // saved one.
    if (!savedFolder.empty()) {
      EXPECT_EQ(chdir(savedFolder.c_str()), 0);
    }
  }

  // The executable of one case's own tree: <tree>\\app\\koru.exe.
  static void placeExecutable(const ScratchFolder& caseTree) {
    // Only the folder is created, not the executable itself. The search needs only the folder of
    // the module path.
    seam::setModulePath(caseTree.root() + u"app\\koru.exe");
    caseTree.makeFolder(u"app");
  }

  // Writes each JVM library as an x64 image, or as an x86 one when it is listed in `x86`.
  void writeFiles(const std::vector<TextView>& files, const std::vector<TextView>& x86 = {}) {
    for (TextView file : files) {
      // Files other than jvm.dll are written empty, because java.dll only has to exist for a
      // folder to count as a Java home.
      bool isJvm = endsWith(file, u"jvm.dll");
      bool is32 = std::find(x86.begin(), x86.end(), file) != x86.end();
      tree.write(file, isJvm ? peImage(is32 ? kMachineX86 : kMachineX64) : std::vector<uint8_t>{});
    }
  }

  // The fixture's own scratch tree. Table-driven tests build one tree per case instead, so that
  // cases cannot see each other's files.
  ScratchFolder tree;
  std::string savedFolder;
  std::string savedJavaHome;
  bool hadJavaHome = false;
};

TEST_F(RuntimeSearch, TakesJrePathThenThePrivateFolder) {
  struct Case {
    const char* name;
    std::vector<TextView> files;
    TextView jrePath;  // below the scratch root; empty: not set
    JvmType type;
    TextView expected;  // below the scratch root; empty: nothing found
  };
  // The cases show several rules. JRE Path needs no java.dll, but the private folder does. A
  // client type takes a server library when no client one exists, while a server type never takes
  // a client one. A private folder that is a Java home stops the search before its jre64 folder is
  // looked at.
  const Case cases[] = {
      {"JRE Path wins over the private folder, java.dll or not",
       {u"myjre\\bin\\client\\jvm.dll", u"app\\bin\\java.dll", u"app\\bin\\client\\jvm.dll"},
       u"myjre",
       kJvmClient,
       u"myjre\\bin\\client\\jvm.dll"},
      {"JRE Path that already ends with a backslash",
       {u"myjre\\bin\\java.dll", u"myjre\\bin\\server\\jvm.dll"},
       u"myjre\\",
       kJvmFavorServer,
       u"myjre\\bin\\server\\jvm.dll"},
      {"JRE Path without a library for the type falls through",
       {u"myjre\\bin\\java.dll", u"myjre\\bin\\client\\jvm.dll", u"app\\bin\\java.dll",
        u"app\\bin\\server\\jvm.dll"},
       u"myjre",
       kJvmServer,
       u"app\\bin\\server\\jvm.dll"},
      {"JRE Path names the home itself: no jre\\ is added",
       {u"myjre\\jre\\bin\\java.dll", u"myjre\\jre\\bin\\client\\jvm.dll"},
       u"myjre",
       kJvmClient,
       u""},
      {"the executable's folder is the Java home",
       {u"app\\bin\\java.dll", u"app\\bin\\client\\jvm.dll", u"app\\jre64\\bin\\java.dll",
        u"app\\jre64\\bin\\client\\jvm.dll"},
       u"",
       kJvmClient,
       u"app\\bin\\client\\jvm.dll"},
      {"jre64 when the executable's folder is no Java home",
       {u"app\\bin\\client\\jvm.dll", u"app\\jre64\\bin\\java.dll",
        u"app\\jre64\\bin\\server\\jvm.dll"},
       u"",
       kJvmClient,
       u"app\\jre64\\bin\\server\\jvm.dll"},
      {"jre64 is not looked at when the folder is a home without a usable library",
       {u"app\\bin\\java.dll", u"app\\bin\\client\\jvm.dll", u"app\\jre64\\bin\\java.dll",
        u"app\\jre64\\bin\\server\\jvm.dll"},
       u"",
       kJvmServer,
       u""},
      {"jre64 without java.dll is no Java home",
       {u"app\\jre64\\bin\\client\\jvm.dll"},
       u"",
       kJvmClient,
       u""},
      {"a jre folder beside the executable is never looked at",
       {u"app\\jre\\bin\\java.dll", u"app\\jre\\bin\\client\\jvm.dll"},
       u"",
       kJvmClient,
       u""},
      {"nothing anywhere", {}, u"myjre", kJvmClient, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder caseTree;
    ASSERT_TRUE(caseTree.ok());
    placeExecutable(caseTree);
    // Every file is written as an x64 image here, so no case depends on architecture or hand-over.
    for (TextView file : c.files) caseTree.write(file, peImage(kMachineX64));

    SearchSubject launcher;
    launcher.jvmType = c.type;
    // JRE Path is set as an absolute path below this case's root, and stays unset for an empty
    // entry.
    if (!c.jrePath.empty()) launcher.jrePath = caseTree.root() + Text(c.jrePath);
    // The version limits concern registry runtimes only.
    launcher.minimumVersion = JreVersion{{99, 0, 0, 0}};
    launcher.maximumVersion = JreVersion{{99, 1, 0, 0}};
    // These are stale values. The search must clear the library path when it fails, and clear the
    // hand-over flag for an x64 library.
    launcher.jvmLibraryPath = u"left over";
    launcher.handOverToPairedProduct = true;

    EXPECT_EQ(launcher.locateJavaRuntime(), !c.expected.empty());
    EXPECT_EQ(launcher.jvmLibraryPath,
              c.expected.empty() ? Text() : caseTree.root() + Text(c.expected));
    EXPECT_FALSE(launcher.handOverToPairedProduct);
  }
}

TEST_F(RuntimeSearch, RelativeJrePathStaysRelative) {
  // The library is written as x86 so that, with a paired product set, a relative JRE Path also
  // reaches the hand-over.
  writeFiles({u"jre\\bin\\client\\jvm.dll"}, {u"jre\\bin\\client\\jvm.dll"});
  // With the current folder at the tree root, "jre" resolves to <tree>\jre, and the library path
  // keeps the relative form.
  ASSERT_TRUE(setCurrentFolder(tree.root()));
  SearchSubject launcher;
  launcher.jrePath = u"jre";
  launcher.pairProduct = u"koru32.exe";
  EXPECT_TRUE(launcher.locateJavaRuntime());
  EXPECT_EQ(launcher.jvmLibraryPath, u"jre\\bin\\client\\jvm.dll");
  // The hand-over test reads the relative path too.
  EXPECT_TRUE(launcher.handOverToPairedProduct);

  // From <tree>\app the same relative "jre" names a folder that does not exist, and app holds no
  // runtime. The search fails and clears both results.
  ASSERT_TRUE(setCurrentFolder(tree.root() + u"app"));
  EXPECT_FALSE(launcher.locateJavaRuntime());
  EXPECT_EQ(launcher.jvmLibraryPath, u"");
  EXPECT_FALSE(launcher.handOverToPairedProduct);
}

TEST_F(RuntimeSearch, HandsOverOnlyAnX86LibraryFromJrePathWithAPairedProduct) {
  writeFiles({u"x86\\bin\\client\\jvm.dll", u"x64\\bin\\client\\jvm.dll", u"app\\bin\\java.dll",
              u"app\\bin\\client\\jvm.dll"},
             {u"x86\\bin\\client\\jvm.dll", u"app\\bin\\client\\jvm.dll"});
  struct Case {
    TextView jrePath;
    TextView pairProduct;
    TextView expected;
    bool handOver;
  };
  const Case cases[] = {
      {u"x86", u"koru32.exe", u"x86\\bin\\client\\jvm.dll", true},
      {u"x64", u"koru32.exe", u"x64\\bin\\client\\jvm.dll", false},
      {u"x86", u"", u"x86\\bin\\client\\jvm.dll", false},
      // The private folder never hands over, whatever its library's machine.
      {u"", u"koru32.exe", u"app\\bin\\client\\jvm.dll", false},
      {u"missing", u"koru32.exe", u"app\\bin\\client\\jvm.dll", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.jrePath) + " / " + toUtf8(c.pairProduct));
    SearchSubject launcher;
    if (!c.jrePath.empty()) launcher.jrePath = tree.root() + Text(c.jrePath);
    launcher.pairProduct = Text(c.pairProduct);
    // The flag starts opposite to the expected value, so each case proves that the search writes
    // it.
    launcher.handOverToPairedProduct = !c.handOver;
    EXPECT_TRUE(launcher.locateJavaRuntime());
    EXPECT_EQ(launcher.jvmLibraryPath, tree.root() + Text(c.expected));
    EXPECT_EQ(launcher.handOverToPairedProduct, c.handOver);
  }
}

// Today's trees are searched only when the Java 8 era ones hold nothing acceptable; a runtime
// they select is run here or, as a 32-bit one, by the paired product.
TEST_F(RuntimeSearch, ModernRuntimesOnlyAfterTheJava8EraTrees) {
  // jre8 and jdk21 are x64 libraries and zulu32 is x86. The registry keys below point at their
  // folders.
  writeFiles({u"jre8\\bin\\client\\jvm.dll", u"jdk21\\bin\\server\\jvm.dll",
              u"zulu32\\bin\\client\\jvm.dll"},
             {u"zulu32\\bin\\client\\jvm.dll"});
  auto addKey = [this](TextView key, TextView value, TextView folder, bool in32BitView = false) {
    // The value data ends with a NUL character, as a registry string stored with its terminator
    // does. In32BitView defaults to the ordinary view.
    seam::addRegistryKey(RegistryRoot::localMachine, key, in32BitView, value,
                         tree.path(folder) + u'\0');
  };
  struct Case {
    const char* name;
    bool java8Era;
    bool modern;
    bool x86;
    JreVersion minimum;
    TextView pairProduct;
    TextView expected;
    bool handOver;
  };
  // A minimum of 17.0 rules out the 1.8.0_301 key named by its version, so the modern Adoptium key
  // is taken. A lone 32-bit Zulu runtime is taken only for hand-over to koru32.exe.
  const Case cases[] = {
      {"the Java 8 era runtime wins", true, true, false, {}, u"", u"jre8\\bin\\client\\jvm.dll",
       false},
      {"today's when the Java 8 era one is below the minimum", true, true, false, {{17, 0, 0, 0}},
       u"", u"jdk21\\bin\\server\\jvm.dll", false},
      {"today's alone", false, true, false, {}, u"", u"jdk21\\bin\\server\\jvm.dll", false},
      {"a 32-bit one goes to the paired product", false, false, true, {}, u"koru32.exe",
       u"zulu32\\bin\\client\\jvm.dll", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The registry is cleared before each case so that keys added by one case do not reach the
    // next.
    seam::clearRegistry();
    if (c.java8Era) {
      addKey(u"Software\\JavaSoft\\Java Runtime Environment\\1.8.0_301", u"JavaHome", u"jre8");
    }
    if (c.modern) {
      addKey(u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", u"Path", u"jdk21");
    }
    if (c.x86) addKey(u"Software\\Azul Systems\\Zulu 32-bit\\zulu-17", u"InstallationPath", u"zulu32");
    SearchSubject launcher;
    launcher.minimumVersion = c.minimum;
    launcher.pairProduct = Text(c.pairProduct);
    launcher.handOverToPairedProduct = !c.handOver;
    EXPECT_TRUE(launcher.locateJavaRuntime());
    EXPECT_EQ(launcher.jvmLibraryPath, tree.path(c.expected));
    EXPECT_EQ(launcher.handOverToPairedProduct, c.handOver);
  }
  seam::clearRegistry();
}

// Whatever source yields the runtime, the launch learns its Java home and version: the version
// the registry key names, else the one in the home's release file, else none.
TEST_F(RuntimeSearch, TheChosenRuntimeCarriesItsHomeAndVersion) {
  struct Key {
    TextView path;
    TextView value;
    TextView folder;
  };
  struct Case {
    const char* name;
    std::vector<TextView> files;
    std::vector<std::pair<TextView, std::string>> releases;  // home, JAVA_VERSION
    TextView jrePath;
    std::vector<Key> keys;
    TextView javaHomeVariable;
    TextView expectedHome;
    JreVersion expectedVersion;
  };
  // Version precedence, case by case. A JavaSoft key's number beats the release file, so the
  // result is 1.8.0_301, not 1.8.0_999. A key name without a number falls back to the release
  // file. A JDK key's home is its jre folder. For today's installer keys the release file wins:
  // 21.0.2, not 21.0.1.12. JAVA_HOME with no release file takes the version from the folder name
  // jdk-11.0.9. Underscored versions such as 1.8.0_392 become {1, 8, 0, 392}.
  const Case cases[] = {
      {"JRE Path with a release file",
       {u"myjre\\bin\\client\\jvm.dll"}, {{u"myjre\\", "17.0.2"}}, u"myjre", {}, u"",
       u"myjre\\", {{17, 0, 2, 0}}},
      {"JRE Path without one",
       {u"myjre\\bin\\client\\jvm.dll"}, {}, u"myjre\\", {}, u"", u"myjre\\", {}},
      {"the private folder's jre64",
       {u"app\\jre64\\bin\\java.dll", u"app\\jre64\\bin\\server\\jvm.dll"},
       {{u"app\\jre64\\", "1.8.0_392"}}, u"", {}, u"", u"app\\jre64\\", {{1, 8, 0, 392}}},
      {"a Java 8 era key: its name, not the release file",
       {u"jre8\\bin\\client\\jvm.dll"}, {{u"jre8\\", "1.8.0_999"}}, u"",
       {{u"Software\\JavaSoft\\Java Runtime Environment\\1.8.0_301", u"JavaHome", u"jre8"}}, u"",
       u"jre8\\", {{1, 8, 0, 301}}},
      {"a JDK key: the home is its jre folder",
       {u"jdk6\\jre\\bin\\client\\jvm.dll"}, {}, u"",
       {{u"Software\\JavaSoft\\Java Development Kit\\1.6.0_45", u"JavaHome", u"jdk6"}}, u"",
       u"jdk6\\jre\\", {{1, 6, 0, 45}}},
      {"a key name without a number: the release file",
       {u"rt\\bin\\client\\jvm.dll"}, {{u"rt\\", "1.7.0_80"}}, u"",
       {{u"Software\\JavaSoft\\Java Runtime Environment\\current", u"JavaHome", u"rt"}}, u"",
       u"rt\\", {{1, 7, 0, 80}}},
      {"today's key: the release file before the key's name",
       {u"jdk21\\bin\\server\\jvm.dll"}, {{u"jdk21\\", "21.0.2"}}, u"",
       {{u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", u"Path", u"jdk21"}}, u"",
       u"jdk21\\", {{21, 0, 2, 0}}},
      {"JAVA_HOME: the folder's name",
       {u"jdk-11.0.9\\bin\\server\\jvm.dll"}, {}, u"", {}, u"jdk-11.0.9", u"jdk-11.0.9\\",
       {{11, 0, 9, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder caseTree;
    ASSERT_TRUE(caseTree.ok());
    placeExecutable(caseTree);
    seam::clearRegistry();
    for (TextView file : c.files) {
      bool library = endsWith(file, u"jvm.dll");
      caseTree.write(file, library ? peImage(kMachineX64) : std::vector<uint8_t>{});
    }
    for (const auto& [home, version] : c.releases) {
      // Homes in the table end with a backslash, so appending "release" gives the file inside the
      // home.
      caseTree.write(Text(home) + u"release", "JAVA_VERSION=\"" + version + "\"\n");
    }
    for (const Key& key : c.keys) {
      seam::addRegistryKey(RegistryRoot::localMachine, key.path, false, key.value,
                           caseTree.path(key.folder) + u'\0');
    }
    if (!c.javaHomeVariable.empty()) {
      // Once set, JAVA_HOME is the last source the search falls back to. It is unset at the end of
      // each case so that later cases do not find it.
      ASSERT_TRUE(setEnvironmentVariable(u"JAVA_HOME", caseTree.path(c.javaHomeVariable)));
    }

    SearchSubject launcher;
    if (!c.jrePath.empty()) launcher.jrePath = caseTree.path(c.jrePath);
    // Stale values show that the search overwrites the home and the version from the chosen
    // source, including with an empty version.
    launcher.javaHome = u"left over";
    launcher.version = JreVersion::all(9);
    EXPECT_TRUE(launcher.locateJavaRuntime());
    EXPECT_EQ(launcher.javaHome, caseTree.path(c.expectedHome));
    // The library path must lie under the reported home, and the home ends with a backslash.
    EXPECT_TRUE(startsWith(launcher.jvmLibraryPath, launcher.javaHome));
    EXPECT_EQ(formatVersion(launcher.version), formatVersion(c.expectedVersion));
    unsetenv("JAVA_HOME");
  }
  seam::clearRegistry();

  // Nothing found: nothing is left over from before.
  SearchSubject launcher;
  launcher.javaHome = u"left over";
  launcher.version = JreVersion::all(9);
  // The failing search prints its runtime-not-found text. Capturing it keeps the test output
  // clean; the text is checked elsewhere.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(launcher.locateJavaRuntime());
  testing::internal::GetCapturedStdout();
  // After a failure both fields are reset, to an empty home and a default version.
  EXPECT_EQ(launcher.javaHome, u"");
  EXPECT_EQ(launcher.version, JreVersion());
}

// Every runtime the search comes upon reaches the observer once, in search order, with where it
// was found and why it was not taken; a pass that takes one ends the search.
TEST_F(RuntimeSearch, TellsTheObserverOfEveryCandidateInSearchOrder) {
  auto addKey = [this](RegistryRoot root, TextView key, TextView value, TextView folder) {
    seam::addRegistryKey(root, key, false, value, tree.path(folder) + u'\0');
  };
  // One observer report reduced to the four fields compared. operator== lets whole vectors be
  // compared in order.
  struct Seen {
    RuntimeSource source;
    Text location;
    Text home;
    Refusal refusal;
    bool operator==(const Seen& other) const {
      return source == other.source && location == other.location && home == other.home &&
             refusal == other.refusal;
    }
  };
  // Runs the search with an observer that records each candidate. The console output is captured
  // and dropped.
  auto observe = [](SearchSubject& launcher, std::vector<Seen>& seen) {
    testing::internal::CaptureStdout();
    bool found = launcher.locateJavaRuntime([&seen](const RuntimeCandidate& candidate) {
      seen.push_back({candidate.source, candidate.location, candidate.javaHome, candidate.refusal});
    });
    testing::internal::GetCapturedStdout();
    return found;
  };
  constexpr TextView kJre = u"Software\\JavaSoft\\Java Runtime Environment\\";
  // myjre has java.dll but no library, so JRE Path is reported as missing its library. The app
  // folder is empty, so the private folder yields no candidate at all.
  writeFiles({u"myjre\\bin\\java.dll", u"jre5\\bin\\client\\jvm.dll", u"jre6\\bin\\client\\jvm.dll",
              u"jre6b\\bin\\client\\jvm.dll", u"jre4\\bin\\client\\jvm.dll"});
  tree.write(u"arm\\bin\\client\\jvm.dll", peImage(kMachineArm64));
  seam::clearRegistry();
  addKey(RegistryRoot::localMachine, Text(kJre) + u"1.4.2", u"JavaHome", u"jre4");
  addKey(RegistryRoot::localMachine, Text(kJre) + u"1.5.0_22", u"JavaHome", u"jre5");
  addKey(RegistryRoot::localMachine, Text(kJre) + u"1.6.0_10", u"JavaHome", u"jre6");
  // 1.6.0_45 outranks 1.6.0_10 but points at an ARM64 library. It is refused for its architecture,
  // and 1.6.0_10 is taken.
  addKey(RegistryRoot::localMachine, Text(kJre) + u"1.6.0_45", u"JavaHome", u"arm");
  addKey(RegistryRoot::localMachine, Text(kJre) + u"1.7", u"JavaHome", u"gone");
  // Only looked at when the Java 8 era trees hold nothing acceptable.
  addKey(RegistryRoot::localMachine, u"Software\\JavaSoft\\JDK\\17", u"JavaHome", u"jre6b");

  SearchSubject launcher;
  launcher.jrePath = tree.path(u"myjre");
  // With a minimum of 1.5, 1.4.2 is outside the limits. 1.5.0_22 is acceptable but ranked lower
  // than 1.6.0_10.
  launcher.minimumVersion = JreVersion{{1, 5, 0, 0}};
  std::vector<Seen> seen;
  EXPECT_TRUE(observe(launcher, seen));
  // Keys that follow the taken one in the list are still reported. So every key of the Java 8 era
  // pass is weighed before the pass decides, and the JDK\17 key of the later pass is never
  // reported.
  const std::vector<Seen> expected = {
      {RuntimeSource::jrePath, tree.path(u"myjre"), tree.path(u"myjre\\"), Refusal::missingLibrary},
      {RuntimeSource::registry, Text(kJre) + u"1.4.2", tree.path(u"jre4\\"),
       Refusal::outsideLimits},
      {RuntimeSource::registry, Text(kJre) + u"1.5.0_22", tree.path(u"jre5\\"),
       Refusal::rankedLower},
      {RuntimeSource::registry, Text(kJre) + u"1.6.0_10", tree.path(u"jre6\\"), Refusal::none},
      {RuntimeSource::registry, Text(kJre) + u"1.6.0_45", tree.path(u"arm\\"),
       Refusal::wrongArchitecture},
      {RuntimeSource::registry, Text(kJre) + u"1.7", tree.path(u"gone\\"),
       Refusal::missingLibrary},
  };
  EXPECT_TRUE(seen == expected);
  EXPECT_EQ(launcher.jvmLibraryPath, tree.path(u"jre6\\bin\\client\\jvm.dll"));

  // Today's trees and JAVA_HOME: a 32-bit library without a paired product is refused like
  // one of another architecture.
  seam::clearRegistry();
  // The second round uses the Java 8 era trees' new state: the registry was just cleared, so those
  // trees hold nothing and the modern pass and JAVA_HOME run.
  tree.write(u"zulu32\\bin\\server\\jvm.dll", peImage(kMachineX86));
  tree.write(u"armjdk\\bin\\server\\jvm.dll", peImage(kMachineArm64));
  tree.write(u"jdk17\\bin\\server\\jvm.dll", peImage(kMachineX64));
  const TextView adoptium = u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI";
  const TextView zulu = u"Software\\Azul Systems\\Zulu 32-bit\\zulu-21";
  addKey(RegistryRoot::localMachine, adoptium, u"Path", u"armjdk");
  // The Zulu key sits under the current user. Its x86 library has no paired product to hand over
  // to, so it is refused with wrongArchitecture.
  addKey(RegistryRoot::currentUser, zulu, u"InstallationPath", u"zulu32");
  ASSERT_TRUE(setEnvironmentVariable(u"JAVA_HOME", tree.path(u"jdk17")));
  // A fresh subject without JRE Path, so JRE Path yields no candidate. JAVA_HOME's location is
  // reported as given, and its home with a trailing backslash.
  SearchSubject modern;
  seen.clear();
  EXPECT_TRUE(observe(modern, seen));
  unsetenv("JAVA_HOME");
  const std::vector<Seen> expectedModern = {
      {RuntimeSource::installerRegistry, Text(adoptium), tree.path(u"armjdk\\"),
       Refusal::wrongArchitecture},
      {RuntimeSource::installerRegistry, Text(zulu), tree.path(u"zulu32\\"),
       Refusal::wrongArchitecture},
      {RuntimeSource::javaHomeVariable, tree.path(u"jdk17"), tree.path(u"jdk17\\"), Refusal::none},
  };
  EXPECT_TRUE(seen == expectedModern);
  EXPECT_EQ(modern.jvmLibraryPath, tree.path(u"jdk17\\bin\\server\\jvm.dll"));
  EXPECT_FALSE(modern.handOverToPairedProduct);
  seam::clearRegistry();
}

// A library of another architecture is never loaded. Named by "JRE Path" or shipped beside the
// executable, it ends the search with a line that names it; x86 keeps its rules.
TEST_F(RuntimeSearch, ReportsALibraryOfAnotherArchitectureWhereTheApplicationNamesIt) {
  seam::clearRegistry();
  // A usable registered x64 runtime exists, yet each case fails. The architecture error from JRE
  // Path or the private folder ends the search before the registry is read.
  writeFiles({u"registered\\bin\\client\\jvm.dll"});
  seam::addRegistryKey(RegistryRoot::localMachine,
                       u"Software\\JavaSoft\\Java Runtime Environment\\1.8.0_301", false,
                       u"JavaHome", tree.path(u"registered") + u'\0');
  struct Case {
    const char* name;
    TextView home;  // below the scratch root
    TextView library;
    uint16_t machine;
    bool asJrePath;  // else in the private folder
    const char* architecture;
  };
  const Case cases[] = {
      {"ARM64 named by JRE Path", u"arm\\", u"bin\\server\\jvm.dll", kMachineArm64, true, "ARM64"},
      {"ARM in the private folder", u"app\\", u"bin\\client\\jvm.dll", 0x01C4, false, "ARM"},
      {"an unknown machine in jre64", u"app\\jre64\\", u"bin\\client\\jvm.dll", 0x1234, false,
       "machine 0x1234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder caseTree;
    ASSERT_TRUE(caseTree.ok());
    placeExecutable(caseTree);
    // java.dll makes the folder a Java home, which the private folder needs. The paired product
    // shows that a foreign architecture is refused even when hand-over is possible.
    Text library = caseTree.write(Text(c.home) + Text(c.library), peImage(c.machine));
    caseTree.write(Text(c.home) + u"bin\\java.dll");
    SearchSubject launcher;
    launcher.pairProduct = u"koru32.exe";
    if (c.asJrePath) launcher.jrePath = caseTree.path(c.home);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(launcher.locateJavaRuntime());
    // The message names the library's full path and its architecture. An unrecognised machine is
    // written as its hexadecimal value.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: Cannot load Java VM library: " + toUtf8(library) + " is built for " +
                  c.architecture + "; only x64 and x86 libraries can be used.\n \n");
    EXPECT_EQ(launcher.jvmLibraryPath, u"");
  }
  seam::clearRegistry();
}

// Where no dialog can be shown (the native build has none; a service never shows one), the
// launch still fails, but the console says what is missing and where to get it.
TEST_F(RuntimeSearch, WithoutADialogTheConsoleNamesTheRuntimeAndTheAddress) {
  struct Case {
    const char* name;
    JvmType type;
    JreVersion minimum;
    TextView downloadUrl;
    bool service;
    std::string expected;
  };
  const std::string prefix =
      "Error: The Java Runtime Environment (JRE) was not found. Please  download and install a "
      "JRE ";
  // The default download page is used when downloadUrl is empty. A server type and a minimum
  // version add "with a server JVM (minimum version 17.0)", where {17, 0, 0, 0} is shown as 17.0.
  // Service mode prints the same text.
  const Case cases[] = {
      {"defaults", kJvmClient, {}, u"", false,
       prefix + "(latest version) from: https://www.java.com/download/ \n"},
      {"a server VM from the settings' own page", kJvmServer, {{17, 0, 0, 0}},
       u"https://example.com/jdk17", false,
       prefix + "with a server JVM (minimum version 17.0) from: https://example.com/jdk17 \n"},
      {"a service", kJvmClient, {}, u"", true,
       prefix + "(latest version) from: https://www.java.com/download/ \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSubject launcher;
    launcher.jvmType = c.type;
    launcher.minimumVersion = c.minimum;
    launcher.downloadUrl = Text(c.downloadUrl);
    // Service mode appears to decide only whether a dialog may be shown. As this case shows, it
    // changes nothing in the console text.
    launcher.serviceMode = c.service;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(launcher.locateJavaRuntime());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
    EXPECT_EQ(launcher.jvmLibraryPath, u"");
  }
}

TEST_F(RuntimeSearch, PrivateFolderNeedsTheModulePath) {
  writeFiles({u"bin\\java.dll", u"bin\\client\\jvm.dll"});
  // The module path's folder holds bin\java.dll and a library, so it is itself the Java home,
  // returned as the root with its trailing backslash.
  seam::setModulePath(tree.root() + u"koru.exe");
  EXPECT_EQ(findPrivateJavaHome(), tree.root());

  // A failing module path is reported there and leaves no private runtime.
  seam::setModulePath(u"");
  testing::internal::CaptureStdout();
  EXPECT_EQ(findPrivateJavaHome(), u"");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: Windows exception: failed to get the module path (errno = 5).\n \n");
}

// The chosen folder goes to the per-user files of both products on NT outside service mode,
// to the paired product's own settings file otherwise, and nowhere without a paired product.
TEST_F(RuntimeSearch, StoresTheChosenFolderWhereTheNextStartReadsIt) {
  struct Case {
    const char* name;
    bool nt;
    bool service;
    TextView pairProduct;  // below the scratch root; empty: not set
    bool modulePathFails;
    bool ownPerUser;
    bool pairedPerUser;
    bool pairedFile;
  };
  // A paired product path without a dot gets nothing written. When the module path fails, the own
  // per-user file (named from the executable) is skipped, but the paired product's per-user file
  // is still written.
  const Case cases[] = {
      {"NT application", true, false, u"pair\\Pair.exe", false, true, true, false},
      {"NT service", true, true, u"pair\\Pair.exe", false, false, false, true},
      {"not NT", false, false, u"pair\\Pair.exe", false, false, false, true},
      {"not NT, service", false, true, u"pair\\Pair.exe", false, false, false, true},
      {"no paired product", true, false, u"", false, false, false, false},
      {"no paired product, not NT", false, false, u"", false, false, false, false},
      {"paired product without a dot", true, false, u"pair\\Pair", false, false, false, false},
      {"paired product without a dot, not NT", false, false, u"pair\\Pair", false, false, false,
       false},
      // The own per-user file cannot be named; the paired product still gets the folder.
      {"module path unavailable", true, false, u"pair\\Pair.exe", true, false, true, false},
  };
  // APPDATA is saved once for the whole loop, because every case points it into its own scratch
  // tree.
  const char* savedAppData = getenv("APPDATA");
  const std::string appDataBefore = savedAppData ? savedAppData : "";
  // The chosen folder is only written as text. It need not exist on disk.
  const Text chosen = u"C:\\Program Files\\Java\\jre7\\";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder caseTree;
    ASSERT_TRUE(caseTree.ok());
    caseTree.makeFolder(u"appdata");
    caseTree.makeFolder(u"pair");
    ASSERT_TRUE(setEnvironmentVariable(u"APPDATA", caseTree.root() + u"appdata"));
    // An empty module path makes the module path lookup fail.
    seam::setModulePath(c.modulePathFails ? Text() : caseTree.root() + u"app\\koru.exe");
    seam::setWindowsNt(c.nt);

    SearchSubject launcher;
    launcher.productName = u"Prod";
    launcher.productCode = u"{42}";
    launcher.serviceMode = c.service;
    if (!c.pairProduct.empty()) launcher.pairProduct = caseTree.root() + Text(c.pairProduct);
    testing::internal::CaptureStdout();
    storeChosenJrePath(launcher, chosen);
    std::string output = testing::internal::GetCapturedStdout();
    // A failing module path is the only case that prints anything.
    EXPECT_EQ(output.empty(), !c.modulePathFails) << output;

    auto stored = [&](TextView relative) {
      return readProfileString(u"Java Runtime Environment", u"JRE Path",
                               caseTree.root() + Text(relative));
    };
    const TextView files[] = {u"appdata\\Prod\\{42}\\koru.ini", u"appdata\\Prod\\{42}\\Pair.ini",
                              u"pair\\Pair.ini"};
    const bool expected[] = {c.ownPerUser, c.pairedPerUser, c.pairedFile};
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(toUtf8(files[i]));
      EXPECT_EQ(caseTree.exists(files[i]), expected[i]);
      // Each file must hold the chosen folder under "Java Runtime Environment"/"JRE Path" exactly
      // when it is expected, and be absent otherwise.
      EXPECT_EQ(stored(files[i]), expected[i] ? chosen : Text());
    }
    // Nothing else is written: no stray file in the scratch tree's first level.
    EXPECT_FALSE(caseTree.exists(u"Pair.ini"));
    EXPECT_FALSE(caseTree.exists(u"app\\koru.ini"));
  }
  // Restores APPDATA to its value before the test, or removes it if it was unset.
  if (savedAppData) {
    EXPECT_TRUE(setEnvironmentVariable(u"APPDATA", fromUtf8(appDataBefore)));
  } else {
    unsetenv("APPDATA");
  }
}

}  // namespace
}  // namespace koru
