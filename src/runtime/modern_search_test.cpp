#include "runtime/modern_search.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/native_seam.h"
#include "runtime/scratch_folder_test.h"
#include "runtime/search_subject_test.h"
#include "settings/launcher_settings.h"

namespace koru {
namespace {

constexpr TextView kServer = u"bin\\server\\jvm.dll";
constexpr TextView kClient = u"bin\\client\\jvm.dll";

// One installed runtime: the key that names its home (below HKEY_LOCAL_MACHINE or
// HKEY_CURRENT_USER, in one view), the value that does, the home's folder below the scratch
// root, what the home holds, and its release file's JAVA_VERSION (empty: no release file).
struct Installed {
  TextView key;
  TextView value;
  TextView folder;
  std::vector<TextView> files = {kServer};
  std::string release = "";
  RegistryRoot root = RegistryRoot::localMachine;
  bool in32BitView = false;
  std::vector<TextView> x86 = {};  // files written as 32-bit images
};

constexpr RegistryRoot kUser = RegistryRoot::currentUser;
constexpr RegistryRoot kMachine = RegistryRoot::localMachine;

class ModernSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    seam::clearRegistry();
    seam::setModulePath(tree.root() + u"app\\koru.exe");
    const char* javaHome = getenv("JAVA_HOME");
    if (javaHome) savedJavaHome = javaHome;
    hadJavaHome = javaHome != nullptr;
    unsetenv("JAVA_HOME");
    char* folder = getcwd(nullptr, 0);
    ASSERT_NE(folder, nullptr);
    savedFolder = folder;
    free(folder);
  }
  void TearDown() override {
    seam::clearRegistry();
    seam::setModulePath(u"\\opt\\koru\\koru.exe");
    if (hadJavaHome) {
      setenv("JAVA_HOME", savedJavaHome.c_str(), 1);
    } else {
      unsetenv("JAVA_HOME");
    }
    if (!savedFolder.empty()) {
      EXPECT_EQ(chdir(savedFolder.c_str()), 0);
    }
  }

  void install(const std::vector<Installed>& runtimes) {
    for (const Installed& runtime : runtimes) {
      for (TextView file : runtime.files) {
        bool x86 = false;
        for (TextView name : runtime.x86) x86 = x86 || name == file;
        bool library = endsWith(file, u"jvm.dll");
        tree.write(Text(runtime.folder) + u"\\" + Text(file),
                   library ? peImage(x86 ? kMachineX86 : kMachineX64) : std::vector<uint8_t>{});
      }
      if (!runtime.release.empty()) {
        tree.write(Text(runtime.folder) + u"\\release",
                   "IMPLEMENTOR=\"x\"\r\nJAVA_VERSION=\"" + runtime.release + "\"\r\n");
      }
      seam::addRegistryKey(runtime.root, runtime.key, runtime.in32BitView, runtime.value,
                           tree.path(runtime.folder) + u'\0');
    }
  }

  // The launcher's settings from koru.ini: "Java Runtime Environment" lines, and the paired
  // product when given.
  void readSettings(SearchSubject& launcher, const std::vector<std::string>& lines,
                    const std::string& pairProduct = "") {
    std::string ini = "[Java Runtime Environment]\r\nMain Class=Main\r\n";
    for (const std::string& line : lines) ini += line + "\r\n";
    if (!pairProduct.empty()) ini += "[Application]\r\nPair Product=" + pairProduct + "\r\n";
    tree.write(u"app\\koru.ini", ini);
    ASSERT_TRUE(readLauncherSettings(launcher));
  }

  // The folder (below the scratch root, without its trailing backslash) of what the search
  // takes from today's trees or JAVA_HOME, with the hand-over mark; empty when it takes
  // nothing (the runtime-not-found line it then writes is dropped).
  Text search(const SearchSubject& launcher, bool& handOver) {
    SearchSubject subject = launcher;
    const RuntimeCandidate* taken = nullptr;
    CandidateList seen;
    testing::internal::CaptureStdout();
    bool found = subject.locateJavaRuntime(
        [&seen](const RuntimeCandidate& candidate) { seen.push_back(candidate); });
    testing::internal::GetCapturedStdout();
    for (const RuntimeCandidate& candidate : seen) {
      if (candidate.refusal == Refusal::none) taken = &candidate;
    }
    EXPECT_EQ(found, taken != nullptr);
    handOver = subject.handOverToPairedProduct;
    if (!taken) return Text();
    EXPECT_TRUE(taken->source == RuntimeSource::installerRegistry ||
                taken->source == RuntimeSource::javaHomeVariable);
    EXPECT_EQ(subject.javaHome, taken->javaHome);
    EXPECT_EQ(handOver, taken->handsOver);
    const Text& home = taken->javaHome;
    EXPECT_TRUE(startsWith(home, tree.root())) << toUtf8(home);
    EXPECT_TRUE(endsWith(home, u"\\"));
    return home.substr(tree.root().size(), home.size() - tree.root().size() - 1);
  }

  ScratchFolder tree{"modern"};
  std::string savedJavaHome;
  bool hadJavaHome = false;
  std::string savedFolder;
};

// Each layout's keys and values, and the kind its names give, seen through what one search
// selects: with only_JDK or only_JRE only the runtime of that kind can be selected.
TEST_F(ModernSearch, ReadsEachVendorsLayout) {
  struct Case {
    Installed runtime;
    bool isJdk;
  };
  const Case cases[] = {
      {{u"Software\\JavaSoft\\JDK\\17.0.2", u"JavaHome", u"javasoft"}, true},
      {{u"Software\\JavaSoft\\JRE\\11", u"JavaHome", u"javasoftjre"}, false},
      {{u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", u"Path", u"temurin"}, true},
      {{u"Software\\AdoptOpenJDK\\JRE\\11.0.2.9\\openj9\\MSI", u"Path", u"adoptj9"}, false},
      {{u"Software\\Eclipse Foundation\\JRE\\17.0.1.12\\hotspot\\MSI", u"Path", u"foundation"},
       false},
      {{u"Software\\Microsoft\\JDK\\17.0.9.8\\hotspot\\MSI", u"Path", u"microsoft"}, true},
      {{u"Software\\Azul Systems\\Zulu\\zulu-17", u"InstallationPath", u"zulu"}, true},
      {{u"Software\\Azul Systems\\Zulu\\zulu-17-JRE", u"InstallationPath", u"zulujre"}, false},
      {{u"Software\\BellSoft\\Liberica\\jdk-17", u"InstallationPath", u"liberica"}, true},
      {{u"Software\\BellSoft\\Liberica\\jre-17", u"InstallationPath", u"libericajre"}, false},
      {{u"Software\\Semeru\\JRE\\17.0.9.9\\openj9\\MSI", u"Path", u"semeru"}, false},
      {{u"Software\\SapMachine\\JDK\\17.0.2", u"JavaHome", u"sap", {kServer}, "", kUser}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.runtime.key));
    seam::clearRegistry();
    install({c.runtime});
    for (bool onlyJdk : {true, false}) {
      SearchSubject launcher;
      readSettings(launcher, {onlyJdk ? "JVM Source=only_JDK" : "JVM Source=only_JRE"});
      bool handOver = true;
      EXPECT_EQ(search(launcher, handOver), onlyJdk == c.isJdk ? Text(c.runtime.folder) : Text());
      EXPECT_FALSE(handOver);
    }
  }
}

TEST_F(ModernSearch, SkipsWhatNamesNoUsableHome) {
  const Text adoptium = u"Software\\Eclipse Adoptium\\JDK\\";
  // Each of these alone selects nothing.
  const Installed cases[] = {
      // The Adoptium "JavaHome" is a number, not the home.
      {u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", u"JavaHome", u"number"},
      // The home value sits below the VM's MSI key, not on the version key.
      {u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12", u"Path", u"version"},
      {u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\dcevm\\MSI", u"Path", u"othervm"},
      // A Liberica name that is neither jdk- nor jre-.
      {u"Software\\BellSoft\\Liberica\\nik-22", u"InstallationPath", u"nik"},
      // Left behind by an uninstall: the key names a folder that is gone.
      {u"Software\\Microsoft\\JDK\\17.0.9.8\\hotspot\\MSI", u"Path", u"gone", {}},
      // A Java home with no JVM library (only java.dll).
      {u"Software\\JavaSoft\\JDK\\17", u"JavaHome", u"nolibrary", {u"bin\\java.dll"}},
      // A 32-bit library without a paired product, in the 64-bit view.
      {u"Software\\Azul Systems\\Zulu 32-bit\\zulu-17", u"InstallationPath", u"x86", {kServer},
       "", kMachine, false, {kServer}},
      // A tree the search does not know.
      {u"Software\\Amazon Corretto\\JDK\\17", u"JavaHome", u"corretto"},
  };
  for (const Installed& runtime : cases) {
    SCOPED_TRACE(toUtf8(runtime.key) + " " + toUtf8(runtime.folder));
    seam::clearRegistry();
    install({runtime});
    SearchSubject launcher;
    readSettings(launcher, {});
    bool handOver = false;
    EXPECT_EQ(search(launcher, handOver), u"");
  }

  // A home that is not a full path would be probed relative to the current folder.
  seam::clearRegistry();
  tree.write(u"relative\\bin\\server\\jvm.dll", peImage(kMachineX64));
  ASSERT_TRUE(setCurrentFolder(tree.root()));
  seam::addRegistryKey(kMachine, u"Software\\JavaSoft\\JDK\\17", false, u"JavaHome",
                       Text(u"relative") + u'\0');
  SearchSubject launcher;
  readSettings(launcher, {});
  bool handOver = false;
  EXPECT_EQ(search(launcher, handOver), u"");
}

// Versions come from the release file, else from the key's name; the limits, the ranking and
// "Preferred versions" act on them as on the Java 8 era trees, over HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER as one list.
TEST_F(ModernSearch, RanksOneListWithinTheLimits) {
  const Installed temurin21{u"Software\\Eclipse Adoptium\\JDK\\21.0.1.12\\hotspot\\MSI", u"Path",
                            u"temurin21", {kServer}, "21.0.1"};
  const Installed user17{u"Software\\Microsoft\\JDK\\17.0.9.8\\hotspot\\MSI", u"Path", u"ms17",
                         {kClient}, "", kUser};
  const Installed jre11{u"Software\\JavaSoft\\JRE\\11", u"JavaHome", u"jre11"};
  // Named 21 by its key, 17.0.2 by its release file.
  const Installed misnamed{u"Software\\Azul Systems\\Zulu\\zulu-21", u"InstallationPath",
                           u"misnamed", {kServer}, "17.0.2"};
  const Installed zulu8{u"Software\\Azul Systems\\Zulu\\zulu-8", u"InstallationPath", u"zulu8"};
  struct Case {
    const char* name;
    std::vector<Installed> runtimes;
    std::vector<std::string> settings;
    TextView expected;
  };
  const Case cases[] = {
      {"the newest wins, whichever root", {jre11, user17, temurin21}, {}, u"temurin21"},
      {"a per-user runtime ranks with the machine's", {jre11, user17}, {}, u"ms17"},
      {"Maximum Version 17", {jre11, user17, temurin21}, {"Maximum Version=17"}, u"ms17"},
      {"the release file's version counts", {misnamed}, {"Maximum Version=17"}, u"misnamed"},
      {"zulu-8 is 1.8", {zulu8, jre11}, {"Maximum Version=1.8"}, u"zulu8"},
      {"Minimum Version above them all", {jre11, user17, temurin21}, {"Minimum Version=22"}, u""},
      {"Preferred versions", {jre11, user17, temurin21}, {"Preferred versions=11;17"}, u"jre11"},
      {"favor_JRE ranks the JRE first", {user17, jre11, temurin21}, {"JVM Source=favor_JRE"},
       u"jre11"},
      {"favor_server ranks the server VM first", {user17, jre11}, {"JVM Type=favor_server"},
       u"jre11"},
      {"server takes only server VMs", {user17, jre11}, {"JVM Type=server"}, u"jre11"},
      {"favor_sun and any search them", {jre11}, {"VM Provider=favor_jrockit"}, u"jre11"},
      {"jrockit alone does not", {jre11}, {"VM Provider=jrockit"}, u""},
      {"ibm alone does not", {jre11}, {"VM Provider=IBM"}, u""},
      {"a JVM Source that searches nothing", {jre11}, {"JVM Source=JRE"}, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::clearRegistry();
    install(c.runtimes);
    SearchSubject launcher;
    readSettings(launcher, c.settings);
    bool handOver = true;
    EXPECT_EQ(search(launcher, handOver), c.expected);
    EXPECT_FALSE(handOver);
  }
}

TEST_F(ModernSearch, JdkHomeUsesItsJreFolderWhenItHasOne) {
  install({{u"Software\\Eclipse Adoptium\\JDK\\8.0.392.8\\hotspot\\MSI", u"Path", u"jdk8",
            {u"jre\\bin\\server\\jvm.dll", u"bin\\java.exe"}, "1.8.0_392"},
           // A JRE's folder named jre is no JDK's runtime folder.
           {u"Software\\Eclipse Adoptium\\JRE\\8.0.392.8\\hotspot\\MSI", u"Path", u"jre8",
            {kServer, u"jre\\bin\\server\\jvm.dll"}, "1.8.0_391"}});
  SearchSubject launcher;
  readSettings(launcher, {"Minimum Version=1.8.0_392"});
  bool handOver = false;
  EXPECT_EQ(search(launcher, handOver), u"jdk8\\jre");

  SearchSubject jreOnly;
  readSettings(jreOnly, {"JVM Source=only_JRE"});
  EXPECT_EQ(search(jreOnly, handOver), u"jre8");
}

// The 32-bit view only with a paired product and only when the 64-bit view has nothing that
// qualifies; what it finds, and a 32-bit library found anywhere, goes to the paired product.
TEST_F(ModernSearch, ThirtyTwoBitRuntimesGoToThePairedProduct) {
  const Installed view32{u"Software\\Azul Systems\\Zulu 32-bit\\zulu-21", u"InstallationPath",
                         u"view32", {kServer}, "", kMachine, true, {kServer}};
  // The 32-bit view's runtime hands over whatever its library's machine.
  const Installed view32x64{u"Software\\JavaSoft\\JRE\\22", u"JavaHome", u"view32x64", {kServer},
                            "", kMachine, true};
  const Installed userX86{u"Software\\Azul Systems\\Zulu 32-bit\\zulu-17", u"InstallationPath",
                          u"userx86", {kServer}, "", kUser, false, {kServer}};
  const Installed native11{u"Software\\Microsoft\\JDK\\11.0.21.9\\hotspot\\MSI", u"Path",
                           u"native11"};
  struct Case {
    const char* name;
    std::vector<Installed> runtimes;
    bool pairProduct;
    TextView expected;
    bool handOver;
  };
  const Case cases[] = {
      {"the 32-bit view with a paired product", {view32}, true, u"view32", true},
      {"a 64-bit library there too", {view32x64}, true, u"view32x64", true},
      {"not without one", {view32, view32x64}, false, u"", false},
      {"the 64-bit view first, even when older", {view32, native11}, true, u"native11", false},
      {"a 32-bit library in the 64-bit view hands over", {userX86}, true, u"userx86", true},
      {"and ranks among the 64-bit view's", {userX86, native11}, true, u"userx86", true},
      {"without a paired product it is skipped", {userX86, native11}, false, u"native11", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::clearRegistry();
    install(c.runtimes);
    SearchSubject launcher;
    readSettings(launcher, {}, c.pairProduct ? "koru32.exe" : "");
    bool handOver = !c.handOver;
    EXPECT_EQ(search(launcher, handOver), c.expected);
    EXPECT_EQ(handOver, c.handOver);
  }
}

TEST_F(ModernSearch, JavaHomeComesLastUnderTheSameLimits) {
  tree.write(u"jdk21\\bin\\server\\jvm.dll", peImage(kMachineX64));
  tree.write(u"jdk21\\bin\\javac.exe");
  tree.write(u"jdk21\\release", "JAVA_VERSION=\"21.0.1\"\n");
  tree.write(u"jre-17.0.2\\bin\\client\\jvm.dll", peImage(kMachineX64));
  tree.write(u"x86\\bin\\server\\jvm.dll", peImage(kMachineX86));
  const Installed registered{u"Software\\JavaSoft\\JDK\\11", u"JavaHome", u"jdk11"};
  struct Case {
    const char* name;
    Text javaHome;
    std::vector<std::string> settings;
    bool registeredToo;
    bool pairProduct;
    TextView expected;
    bool handOver;
  };
  const Case cases[] = {
      {"alone it is found", tree.path(u"jdk21"), {}, false, false, u"jdk21", false},
      {"after every registry runtime", tree.path(u"jdk21"), {}, true, false, u"jdk11", false},
      {"when those are outside the limits", tree.path(u"jdk21"), {"Minimum Version=17"}, true,
       false, u"jdk21", false},
      {"quotes, blanks and a trailing backslash", u" \"" + tree.path(u"jdk21\\") + u"\" ", {},
       false, false, u"jdk21", false},
      {"its own limits", tree.path(u"jdk21"), {"Maximum Version=17"}, false, false, u"", false},
      {"without a release file the folder's name is its version", tree.path(u"jre-17.0.2"),
       {"Minimum Version=17", "Maximum Version=17.0.2.0"}, false, false, u"jre-17.0.2", false},
      {"javac makes it a JDK", tree.path(u"jdk21"), {"JVM Source=only_JRE"}, false, false, u"",
       false},
      {"no javac: a JRE", tree.path(u"jre-17.0.2"), {"JVM Source=only_JDK"}, false, false, u"",
       false},
      {"a 32-bit library is skipped", tree.path(u"x86"), {}, false, false, u"", false},
      {"or handed over", tree.path(u"x86"), {}, false, true, u"x86", true},
      {"a relative one is ignored", u"jdk21", {}, false, false, u"", false},
      {"an empty one", u"", {}, false, false, u"", false},
      {"a missing folder", tree.path(u"missing"), {}, false, false, u"", false},
  };
  ASSERT_TRUE(setCurrentFolder(tree.root()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::clearRegistry();
    if (c.registeredToo) install({registered});
    ASSERT_TRUE(setEnvironmentVariable(u"JAVA_HOME", c.javaHome));
    SearchSubject launcher;
    readSettings(launcher, c.settings, c.pairProduct ? "koru32.exe" : "");
    bool handOver = !c.handOver;
    EXPECT_EQ(search(launcher, handOver), c.expected);
    EXPECT_EQ(handOver, c.handOver);
  }
}

}  // namespace
}  // namespace koru
