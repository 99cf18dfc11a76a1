/*
 * Tests for the Java 8 era registry search, run against an in-memory registry reached through the
 * native seam and a scratch folder that holds the Java homes. Each test clears the registry,
 * registers version subkeys whose "JavaHome" names folders it has filled with JVM libraries, and
 * writes koru.ini beside the launcher's module path. It then either runs one pass with
 * registryCandidates or scanRegistryTree followed by chooseCandidate, or runs the whole
 * locateJavaRuntime search. Most tests walk a table of cases, each labelled with SCOPED_TRACE so a
 * failure names its case.
 */
#include "runtime/registry_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/native_seam.h"
#include "runtime/scratch_folder_test.h"
#include "runtime/search_subject_test.h"
#include "settings/launcher_settings.h"

namespace koru {
namespace {

// These must equal the paths in kRegistryTrees, trailing backslash included: ReadsJavaHomeValues
// finds its tree by comparing them as text.
constexpr TextView kJdk = u"Software\\JavaSoft\\Java Development Kit\\";
constexpr TextView kJre = u"Software\\JavaSoft\\Java Runtime Environment\\";
constexpr TextView kJRockitJre = u"Software\\JRockit\\Java Runtime Environment\\";
constexpr TextView kJRockitJdk = u"Software\\JRockit\\Java Development Kit\\";
constexpr TextView kIbm = u"Software\\IBM\\Java2 Runtime Environment\\";

// Paths below a Java home; the registry tests write these files with no content.
constexpr TextView kClient = u"bin\\client\\jvm.dll";
constexpr TextView kServer = u"bin\\server\\jvm.dll";

// One version subkey: its tree, its name, and the folder (below the scratch root) that its
// "JavaHome" names; the JVM libraries listed are written below the runtime's Java home (for a
// JDK tree that is the folder's "jre\").
struct Runtime {
  // One of the five tree constants; isJdkTree decides from it whether the home gets "jre\".
  TextView tree;
  // The version subkey's name; scanRegistryTree parses the candidate's version from it.
  TextView name;
  TextView folder;
  // Written below the Java home, not below the folder, so a JDK's libraries land in its "jre\".
  std::vector<TextView> libraries = {kClient};
  // Registers the key in the 32-bit view, which only a paired product's search reads.
  bool in32BitView = false;
};

// Matched by suffix, so it holds for both the JavaSoft and the JRockit JDK trees.
bool isJdkTree(TextView tree) { return endsWith(tree, u"Java Development Kit\\"); }

// The launcher runs as <scratch>\app\koru.exe with koru.ini beside it, and sees the in-memory
// registry only through the seam.
class RegistrySearch : public ::testing::Test {
 protected:
  // The module path puts koru.ini at <scratch>\app\koru.ini, where readSettings writes it;
  // clearing the registry drops keys left by an earlier test.
  void SetUp() override {
    ASSERT_TRUE(tree.ok());
    seam::clearRegistry();
    seam::setModulePath(tree.root() + u"app\\koru.exe");
  }
  // Resets the seam so later suites see neither this scratch path nor these keys.
  void TearDown() override {
    seam::clearRegistry();
    seam::setModulePath(u"\\opt\\koru\\koru.exe");
  }

  // Registers each runtime after writing its libraries; "JavaHome" names the folder itself, while
  // the libraries sit in the home homeOf derives from it.
  void install(const std::vector<Runtime>& runtimes) {
    for (const Runtime& runtime : runtimes) {
      Text home = homeOf(runtime.folder, runtime.tree);
      for (TextView library : runtime.libraries) {
        // tree.write takes a path relative to the scratch root, so the root's prefix is cut off
        // the full home, e.g. "<root>jdk7\jre\" becomes "jdk7\jre\" before "bin\client\jvm.dll" is
        // appended.
        tree.write(home.substr(tree.root().size()) + Text(library));
      }
      // The trailing NUL mirrors a registry string's terminator; ReadsJavaHomeValues shows that
      // the read text ends at the first NUL.
      seam::addRegistryKey(Text(runtime.tree) + Text(runtime.name), runtime.in32BitView,
                           u"JavaHome", tree.path(runtime.folder) + u'\0');
    }
  }

  // Reads the settings file with the "Java Runtime Environment" lines given (each
  // "Key=Value") and, when not empty, "Pair Product", the way the launcher reads it.
  void readSettings(SearchSubject& launcher, const std::vector<std::string>& lines,
                    const std::string& pairProduct = "") {
    // The given lines follow Main Class in the order passed, each ended with CRLF.
    std::string ini = "[Java Runtime Environment]\r\nMain Class=Main\r\n";
    for (const std::string& line : lines) ini += line + "\r\n";
    // "Pair Product" sits in its own [Application] section; without it the 32-bit view is not
    // searched.
    if (!pairProduct.empty()) ini += "[Application]\r\nPair Product=" + pairProduct + "\r\n";
    tree.write(u"app\\koru.ini", ini);
    // A failed assertion here returns only from this helper, so the test goes on with whatever the
    // subject then holds.
    ASSERT_TRUE(readLauncherSettings(launcher));
  }

  // The Java home a folder below the scratch root gives for its tree.
  Text homeOf(TextView folder, TextView treePath) const {
    // Always ends with a backslash, as scanRegistryTree leaves every home: folder "jdk7" in a JDK
    // tree gives "<root>jdk7\jre\", in a JRE tree "<root>jdk7\".
    return tree.path(folder) + (isJdkTree(treePath) ? u"\\jre\\" : u"\\");
  }

  // Every file and folder in this suite is written below this scratch root.
  ScratchFolder tree{"registry"};
};

// Which trees are visited, which runtimes are favoured, the version limits and the preferred
// versions, seen through the Java home that one native pass selects.
TEST_F(RegistrySearch, SelectsByTreesLimitsRankAndPreference) {
  struct Case {
    const char* name;
    std::vector<Runtime> runtimes;
    std::vector<std::string> settings;
    // Compared as a Java home built by homeOf, so it must name a folder installed in the case.
    TextView expectedFolder;  // empty: nothing selected
    // Needed because the expected home depends on whether the winning tree is a JDK tree.
    TextView expectedTree = kJre;
  };
  const Case cases[] = {
      {"defaults: only the JavaSoft trees, the newest within the limits",
       {{kJre, u"1.6.0_22", u"jre6"},
        {kJdk, u"1.7.0_01", u"jdk7"},
        {kJRockitJre, u"1.8", u"jrockit"},
        {kIbm, u"1.9", u"ibm"}},
       {},
       u"jdk7",
       kJdk},
      {"VM Provider any: all five trees, none favoured, the newest wins",
       {{kJre, u"1.6.0_22", u"jre6"},
        {kJdk, u"1.5.0", u"jdk5"},
        {kIbm, u"1.7", u"ibm"},
        {kJRockitJdk, u"1.6.0_30", u"jrockitjdk"}},
       {"VM Provider=any"},
       u"ibm",
       kIbm},
      {"VM Provider any reaches the JRockit JDK tree",
       {{kJre, u"1.6.0_22", u"jre6"}, {kJRockitJdk, u"1.6.0_30", u"jrockitjdk"}},
       {"VM Provider=ANY"},
       u"jrockitjdk",
       kJRockitJdk},
      {"favor_ibm: an IBM 1.5 outranks a JavaSoft 1.6",
       {{kJre, u"1.6", u"jre6"}, {kIbm, u"1.5", u"ibm"}},
       {"VM Provider=favor_ibm"},
       u"ibm",
       kIbm},
      {"favor_ibm with only_JRE: favouring is ignored, the JavaSoft 1.6 wins",
       {{kJre, u"1.6", u"jre6"}, {kIbm, u"1.5", u"ibm"}},
       {"VM Provider=favor_ibm", "JVM Source=only_JRE"},
       u"jre6"},
      {"only_JRE searches no JDK tree",
       {{kJre, u"1.5", u"jre5"}, {kJdk, u"1.6", u"jdk6"}},
       {"JVM Source=only_JRE"},
       u"jre5"},
      {"only_JDK searches no JRE tree",
       {{kJre, u"1.6", u"jre6"}, {kJdk, u"1.5", u"jdk5"}},
       {"JVM Source=only_JDK"},
       u"jdk5",
       kJdk},
      {"favor_JDK: a JDK 1.5 outranks a JRE 1.6 of the same vendor",
       {{kJre, u"1.6", u"jre6"}, {kJdk, u"1.5", u"jdk5"}},
       {"JVM Source=favor_JDK"},
       u"jdk5",
       kJdk},
      {"favor_JRE: a JRE 1.5 outranks a JDK 1.6",
       {{kJdk, u"1.6", u"jdk6"}, {kJre, u"1.5", u"jre5"}},
       {"JVM Source=favor_JRE"},
       u"jre5"},
      {"a JVM Source outside the four keywords searches no tree",
       {{kJre, u"1.6", u"jre6"}, {kJdk, u"1.5", u"jdk5"}},
       {"JVM Source=JDK"},
       u""},
      {"jrockit accepts JRockit only",
       {{kJre, u"1.7", u"jre7"}, {kJRockitJre, u"1.5", u"jrockit"}},
       {"VM Provider=JRockit"},
       u"jrockit",
       kJRockitJre},
      {"the full key ranks above the family key of one installation",
       {{kJre, u"1.6", u"family"}, {kJre, u"1.6.0_22", u"full"}},
       {},
       u"full"},
      {"a name without digits passes with the minimum 0.0.0.0",
       {{kJre, u"latest", u"latest"}},
       {},
       u"latest"},
      {"a name without digits fails any minimum",
       {{kJre, u"latest", u"latest"}},
       {"Minimum Version=1.1"},
       u""},
      {"an absent Maximum Version is no maximum",
       {{kJre, u"1.6.0_22", u"jre6"}, {kJre, u"11.0.2", u"jre11"}},
       {},
       u"jre11"},
      {"an empty Maximum Version is no maximum",
       {{kJre, u"1.6.0_22", u"jre6"}, {kJre, u"11.0.2", u"jre11"}},
       {"Maximum Version="},
       u"jre11"},
      {"a Maximum Version without digits is no maximum",
       {{kJre, u"1.6.0_22", u"jre6"}, {kJre, u"11.0.2", u"jre11"}},
       {"Maximum Version=none"},
       u"jre11"},
      {"Maximum Version any admits every version above the minimum",
       {{kJre, u"1.5", u"jre5"}, {kJre, u"11.0.2", u"jre11"}},
       {"Maximum Version=any", "Minimum Version=1.6"},
       u"jre11"},
      {"a maximum of 1.6 admits every 1.6 update, no 1.7",
       {{kJre, u"1.6.0_45", u"jre6"}, {kJre, u"1.7.0", u"jre7"}},
       {"Maximum Version=1.6"},
       u"jre6"},
      {"both limits are inclusive",
       {{kJre, u"1.6.0_21", u"below"},
        {kJre, u"1.6.0_22", u"exact"},
        {kJre, u"1.6.0_23", u"above"}},
       {"Minimum Version=1.6.0.22", "Maximum Version=1.6.0.22"},
       u"exact"},
      {"nothing within the limits",
       {{kJre, u"1.5", u"jre5"}, {kJre, u"1.8", u"jre8"}},
       {"Minimum Version=1.6", "Maximum Version=1.7"},
       u""},
      {"Preferred versions 1.5;1.6 selects the 1.5",
       {{kJre, u"1.6.0_22", u"jre6"}, {kJre, u"1.5.0_06", u"jre5"}},
       {"Preferred versions=1.5;1.6"},
       u"jre5"},
      {"Preferred versions 1.7;1.6 without a 1.7 selects the best 1.6",
       {{kJre, u"1.6.0_20", u"jre6old"}, {kJre, u"1.6.0_22", u"jre6"}, {kJre, u"1.8", u"jre8"}},
       {"Preferred versions=1.7;1.6"},
       u"jre6"},
      {"Preferred versions 1.7;;1.5: the empty entry selects the top-ranked",
       {{kJre, u"1.6.0_22", u"jre6"}, {kJre, u"1.5.0_06", u"jre5"}},
       {"Preferred versions=1.7;;1.5"},
       u"jre6"},
      {"a preferred version that matches nothing selects the top-ranked",
       {{kJre, u"1.5.0_06", u"jre5"}, {kJre, u"1.6.0_22", u"jre6"}},
       {"Preferred versions=1.4"},
       u"jre6"},
      {"preference walks the ranked list, not the discovery order",
       {{kJdk, u"1.6.0_30", u"jdk6"}, {kJre, u"1.6.0_20", u"jre6"}},
       {"JVM Source=favor_JRE", "Preferred versions=1.6"},
       u"jre6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::clearRegistry();
    install(c.runtimes);
    SearchSubject launcher;
    readSettings(launcher, c.settings);
    // Only the native view is read here, so keys marked in32BitView are never seen;
    // chooseCandidate applies the limits, the ranking and the preferences, and yields null when
    // nothing qualifies.
    CandidateList pass = registryCandidates(launcher, false);
    const RuntimeCandidate* taken = chooseCandidate(launcher, pass);
    EXPECT_EQ(taken ? taken->javaHome : Text(),
              c.expectedFolder.empty() ? Text() : homeOf(c.expectedFolder, c.expectedTree));
    if (taken) {
      // A runtime from the native view is never handed to a paired product.
      EXPECT_FALSE(taken->handsOver);
    }
  }
}

// What a version subkey's "JavaHome" value yields.
TEST_F(RegistrySearch, ReadsJavaHomeValues) {
  // The folders the cases point at: rt holds only a client VM, jdk a server VM below its "jre\",
  // serveronly only a server VM.
  tree.write(u"rt\\bin\\client\\jvm.dll");
  tree.write(u"jdk\\jre\\bin\\server\\jvm.dll");
  tree.write(u"serveronly\\bin\\server\\jvm.dll");
  const Text rt = tree.path(u"rt");
  struct Case {
    const char* name;
    TextView tree;
    // An empty name adds the subkey with no value, so the read finds no "JavaHome".
    TextView valueName;  // empty: the subkey has no value
    // Raw registry data, NULs included, so terminators and text after them can be tested.
    Text data;
    JvmType type;
    Text expected;
    bool server;
  };
  const Case cases[] = {
      {"text with its terminator", kJre, u"JavaHome", rt + u'\0', kJvmClient, rt + u"\\", false},
      {"text without a terminator", kJre, u"JavaHome", rt, kJvmClient, rt + u"\\", false},
      {"a trailing backslash is kept, not doubled", kJre, u"JavaHome", rt + u"\\" + u'\0',
       kJvmClient, rt + u"\\", false},
      {"the text ends at its first NUL", kJre, u"JavaHome", rt + u'\0' + u"junk" + u'\0',
       kJvmClient, rt + u"\\", false},
      {"the value name is found in any case", kJre, u"JAVAHOME", rt, kJvmClient, rt + u"\\", false},
      {"a JDK's Java home is its jre folder", kJdk, u"JavaHome", tree.path(u"jdk"), kJvmServer,
       tree.path(u"jdk\\jre\\"), true},
      {"the JDK's own folder is not probed", kJdk, u"JavaHome", rt, kJvmClient, u"", false},
      {"no JavaHome value", kJre, u"", u"", kJvmClient, u"", false},
      {"another value only", kJre, u"RuntimeLib", rt, kJvmClient, u"", false},
      {"a value without data", kJre, u"JavaHome", u"", kJvmClient, u"", false},
      {"an empty text yields nothing", kJre, u"JavaHome", Text(1, u'\0'), kJvmClient, u"", false},
      {"a folder that does not exist", kJre, u"JavaHome", tree.path(u"missing"), kJvmClient, u"",
       false},
      {"no library usable with the type", kJre, u"JavaHome", rt, kJvmServer, u"", false},
      {"the server VM is flagged", kJre, u"JavaHome", tree.path(u"serveronly"), kJvmClient,
       tree.path(u"serveronly\\"), true},
      {"favor_server is probed as client in the JavaSoft JRE tree", kJre, u"JavaHome",
       tree.path(u"serveronly"), kJvmFavorServer, tree.path(u"serveronly\\"), true},
      {"other trees probe the launcher's own type", kIbm, u"JavaHome", tree.path(u"serveronly"),
       kJvmServer, tree.path(u"serveronly\\"), true},
  };
  // The home of the one runtime the subkey `name` gives, when it is taken, with its ranking
  // mark.
  auto readHome = [](const SearchSubject& launcher, const RegistryTree& registryTree,
                     TextView name, bool use32BitView, bool& server) {
    // Scans the one tree directly; scanRegistryTree does not check which trees the settings visit,
    // so the IBM case is read under default settings.
    CandidateList pass;
    scanRegistryTree(launcher, registryTree, use32BitView, pass);
    const RuntimeCandidate* taken = chooseCandidate(launcher, pass);
    if (!taken) return Text();
    // The location joins the tree's path and the subkey name, which checks that the right key
    // produced the home.
    EXPECT_EQ(taken->location, Text(registryTree.path) + Text(name));
    server = taken->isServerVm;
    return taken->javaHome;
  };
  // Each case gets its own subkey name, e.g. index 3 gives "1.6.0_3", so every version stays
  // within the default limits.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegistryTree* registryTree = nullptr;
    // Looks the tree up by path so its isJdk and clientForFavorServer flags come from
    // kRegistryTrees itself.
    for (const RegistryTree& candidate : kRegistryTrees) {
      if (candidate.path == c.tree) registryTree = &candidate;
    }
    ASSERT_NE(registryTree, nullptr);
    Text name = u"1.6.0_" + decimalText(static_cast<int64_t>(index++));
    seam::clearRegistry();
    seam::addRegistryKey(Text(c.tree) + name, false, c.valueName, c.data);
    SearchSubject launcher;
    // Only "JVM Type" is set; every other setting keeps its default, since no koru.ini is read.
    launcher.jvmType = c.type;
    bool server = false;
    // The key was added to the native view, so only the native read may find it.
    EXPECT_EQ(readHome(launcher, *registryTree, name, false, server), c.expected);
    EXPECT_EQ(server, c.server);
    // The other view holds nothing.
    EXPECT_EQ(readHome(launcher, *registryTree, name, true, server), u"");
  }
}

// Subkeys that give no Java home drop out silently, and the scan goes on with the next one.
TEST_F(RegistrySearch, SubkeysWithoutAHomeDropOut) {
  // The one subkey that names a folder holding a library.
  install({{kJre, u"1.5", u"jre5"}});
  // An empty text names no folder and is skipped, not probed against the current folder.
  seam::addRegistryKey(Text(kJre) + u"1.9", false, u"JavaHome", Text(1, u'\0'));
  // A subkey with no value at all is skipped as well.
  seam::addRegistryKey(Text(kJre) + u"1.8", false);
  // A folder that does not exist is still non-empty text, so it becomes a candidate and is refused
  // later.
  seam::addRegistryKey(Text(kJre) + u"1.7", false, u"JavaHome", tree.path(u"nothing"));
  SearchSubject launcher;
  readSettings(launcher, {});
  CandidateList list;
  // Index 1 is the JavaSoft JRE tree; this depends on the order of kRegistryTrees.
  scanRegistryTree(launcher, kRegistryTrees[1], false, list);
  // Only the subkeys that name a folder are candidates; one without a library is refused.
  ASSERT_EQ(list.size(), 2u);
  const RuntimeCandidate* taken = chooseCandidate(launcher, list);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->javaHome, tree.path(u"jre5\\"));
  // The name "1.5" is padded with zeros to four parts.
  EXPECT_EQ(taken->version, (JreVersion{{1, 5, 0, 0}}));
  for (const RuntimeCandidate& candidate : list) {
    if (&candidate != taken) {
      EXPECT_EQ(candidate.refusal, Refusal::missingLibrary);
    }
  }
  // The whole search, not only this tree, must end at the same home and take its client library.
  ASSERT_TRUE(launcher.locateJavaRuntime());
  EXPECT_EQ(launcher.jvmLibraryPath, tree.path(u"jre5\\bin\\client\\jvm.dll"));
}

// The favor_server exception: the JRE tree probes client, a JDK tree probes favor_server, and
// the located library is then taken with the launcher's own type.
TEST_F(RegistrySearch, FavorServerRanksServerFirst) {
  install(
      {{kJre, u"1.6.0_22", u"jre", {kClient, kServer}}, {kJdk, u"1.6.0_20", u"jdk", {kServer}}});
  SearchSubject launcher;
  readSettings(launcher, {"JVM Type=favor_server"});
  CandidateList list;
  scanRegistryTree(launcher, kRegistryTrees[1], false, list);
  ASSERT_EQ(list.size(), 1u);
  // The JRE tree probes as client under favor_server, so its server VM is not marked, though it
  // has one.
  EXPECT_FALSE(list[0].isServerVm);
  // With default settings both the JRE kind and the JavaSoft vendor count as favoured, so
  // favouring does not separate the two trees.
  EXPECT_TRUE(list[0].isFavoured);

  // The JDK tree probes as favor_server and is marked as a server VM, which ranks it above the
  // newer JRE; the library taken is then its server jvm.dll.
  ASSERT_TRUE(launcher.locateJavaRuntime());
  EXPECT_EQ(launcher.jvmLibraryPath, tree.path(u"jdk\\jre\\bin\\server\\jvm.dll"));

  // Without favor_server the newer JRE wins, and its client VM is taken.
  SearchSubject client;
  readSettings(client, {});
  ASSERT_TRUE(client.locateJavaRuntime());
  EXPECT_EQ(client.jvmLibraryPath, tree.path(u"jre\\bin\\client\\jvm.dll"));
}

// The ranking keys, each counted only where it applies; equals keep discovery order.
TEST_F(RegistrySearch, RanksStably) {
  const JreVersion v5{{1, 5, 0, 0}}, v6{{1, 6, 0, 0}}, v7{{1, 7, 0, 0}};
  // Only the fields the ranking reads are filled.
  auto candidate = [](const JreVersion& version, TextView home, bool server, bool favoured) {
    RuntimeCandidate made;
    made.version = version;
    made.javaHome = Text(home);
    made.isServerVm = server;
    made.isFavoured = favoured;
    return made;
  };
  // Discovery order: a, b, c, d, e.
  const CandidateList discovered = {
      candidate(v6, u"a\\", false, false), candidate(v5, u"b\\", true, true),
      candidate(v7, u"c\\", false, false), candidate(v6, u"d\\", false, false),
      candidate(v5, u"e\\", true, false),
  };
  struct Case {
    const char* name;
    bool searchBothKinds;
    JvmType type;
    std::vector<Text> order;
  };
  // Traced on the discovery list: favouring counts only with searchBothKinds, the server VM only
  // with favor_server, and version last; a and d (both 1.6) and b and e (both 1.5) keep their
  // discovery order when no other key separates them.
  const Case cases[] = {
      {"favoured, then version", true, kJvmClient, {u"b\\", u"c\\", u"a\\", u"d\\", u"e\\"}},
      {"favoured, server, then version",
       true,
       kJvmFavorServer,
       {u"b\\", u"e\\", u"c\\", u"a\\", u"d\\"}},
      {"version only", false, kJvmServer, {u"c\\", u"a\\", u"d\\", u"b\\", u"e\\"}},
      {"server, then version", false, kJvmFavorServer, {u"b\\", u"e\\", u"c\\", u"a\\", u"d\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SearchSubject launcher;
    // Whether the isFavoured mark is a ranking key at all.
    launcher.jvmSource.searchBothKinds = c.searchBothKinds;
    launcher.jvmType = c.type;
    CandidateList list = discovered;
    rankCandidates(launcher, list);
    std::vector<Text> order;
    for (const RuntimeCandidate& ranked : list) order.push_back(ranked.javaHome);
    EXPECT_EQ(order, c.order);
  }
}

// The 32-bit view is searched only for a paired product, and only when the native view gives
// nothing; what it selects is handed over to the paired product.
TEST_F(RegistrySearch, SearchesThe32BitViewOnlyForAPairedProduct) {
  struct Case {
    const char* name;
    std::vector<Runtime> runtimes;
    std::vector<std::string> settings;
    const char* pairProduct;
    TextView expectedFolder;  // empty: nothing found
    bool handOver;
  };
  const Case cases[] = {
      {"no paired product: the 32-bit view is not searched",
       {{kJre, u"1.8.0_301", u"rt32", {kClient}, true}},
       {},
       "",
       u"",
       false},
      {"a paired product: the 32-bit runtime is handed over",
       {{kJre, u"1.8.0_301", u"rt32", {kClient}, true}},
       {},
       "koru32.exe",
       u"rt32",
       true},
      {"the native view comes first, even with an older runtime",
       {{kJre, u"1.8.0_301", u"rt32", {kClient}, true}, {kJre, u"1.6", u"rt64", {kClient}, false}},
       {},
       "koru32.exe",
       u"rt64",
       false},
      {"a native runtime outside the limits leaves the 32-bit view",
       {{kJre, u"1.8.0_301", u"rt32", {kClient}, true}, {kJre, u"1.6", u"rt64", {kClient}, false}},
       {"Minimum Version=1.7"},
       "koru32.exe",
       u"rt32",
       true},
      {"the 32-bit view has its own limits too",
       {{kJre, u"1.8.0_301", u"rt32", {kClient}, true}},
       {"Maximum Version=1.7"},
       "koru32.exe",
       u"",
       false},
  };
  // Each case also passes its settings through readSettings, so "Pair Product" comes from
  // koru.ini.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seam::clearRegistry();
    install(c.runtimes);
    SearchSubject launcher;
    readSettings(launcher, c.settings, c.pairProduct);
    EXPECT_EQ(launcher.locateJavaRuntime(), !c.expectedFolder.empty());
    // Every case uses the JRE tree with a client library, so the expected library is
    // folder\bin\client\jvm.dll.
    EXPECT_EQ(launcher.jvmLibraryPath, c.expectedFolder.empty()
                                           ? Text()
                                           : tree.path(c.expectedFolder) + u"\\" + Text(kClient));
    // The hand-over mark is set only when the runtime came from the 32-bit view.
    EXPECT_EQ(launcher.handOverToPairedProduct, c.handOver);
  }
}

// The registry is asked only after "JRE Path" and the private folder, and its limits do not
// apply to them.
TEST_F(RegistrySearch, ComesAfterJrePathAndThePrivateFolder) {
  // The registry holds a 1.8, below the "Minimum Version" of 1.9 read next.
  install({{kJre, u"1.8", u"registry"}});
  tree.write(u"configured\\bin\\client\\jvm.dll");
  SearchSubject configured;
  readSettings(configured, {"Minimum Version=1.9"});
  // Set after reading the settings; the search takes it although no limit was checked against it,
  // while the 1.8 in the registry fails the minimum.
  configured.jrePath = tree.path(u"configured");
  ASSERT_TRUE(configured.locateJavaRuntime());
  EXPECT_EQ(configured.jvmLibraryPath, tree.path(u"configured\\bin\\client\\jvm.dll"));

  // The private folder is the launcher's own app folder, here given a java.dll and a client VM.
  tree.write(u"app\\bin\\java.dll");
  tree.write(u"app\\bin\\client\\jvm.dll");
  SearchSubject privateFolder;
  readSettings(privateFolder, {});
  // No "JRE Path" and no limits, yet the private folder still wins over the registry's 1.8, which
  // shows it is searched first.
  ASSERT_TRUE(privateFolder.locateJavaRuntime());
  EXPECT_EQ(privateFolder.jvmLibraryPath, tree.path(u"app\\bin\\client\\jvm.dll"));
}

}  // namespace
}  // namespace koru
