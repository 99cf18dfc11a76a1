/*
 * Tests the three module-option functions against scripted runtimes: a LaunchParts is handed as
 * the chosen runtime, the JVM session and the launch settings at once. acceptUpToNewest takes the
 * place of the library's JNI_GetDefaultJavaVMInitArgs, so each case can fix the newest JNI version
 * a library accepts and count how often it is asked. The tests cover which release a runtime is
 * taken for, which options each release receives, how blank or empty setting pieces are dropped,
 * and the refusal message for a modular main class on Java 8.
 */
#include "jvm/module_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jvm/launch_parts_test.h"

namespace koru {
namespace {

// JNI_GetDefaultJavaVMInitArgs of a library that accepts JNI versions up to gNewestJni, as
// HotSpot's does (1.1 aside, which it always fills); every call is counted.
jint gNewestJni = 0;
int gProbes = 0;
// A JNI version packs major and minor as 0x00MMmmmm, so 0x00150000 is 21 and 0x00010008 is 1.8;
// the plain integer comparison orders them correctly.
jint JNICALL acceptUpToNewest(void* arguments) {
  ++gProbes;
  jint version = static_cast<JavaVMInitArgs*>(arguments)->version;
  return version <= gNewestJni ? JNI_OK : JNI_EVERSION;
}

// A found version wins even when a library is loaded, so those cases expect no probe. 1.x versions
// give x, so 1.8.0_392 gives 8.
TEST(RuntimeFeatureRelease, FromTheVersionFoundElseFromTheJniVersionsAccepted) {
  struct Case {
    JreVersion version;
    jint newestJni;  // 0: no library loaded
    int release;
    int probes;
  };
  // Probes follow the order 24, 21, 19, 10, 9. For 0x000a0000, 24, 21 and 19 are refused and 10 is
  // accepted, so there are 4 probes. For 0x00010008 all five are refused and the release falls
  // back to 8.
  const Case cases[] = {
      {{{1, 8, 0, 392}}, 0x00090000, 8, 0},
      {{{1, 7, 0, 0}}, 0, 7, 0},
      {{{9, 0, 4, 0}}, 0, 9, 0},
      {{{17, 0, 2, 0}}, 0x00180000, 17, 0},
      {{{25, 0, 3, 9}}, 0, 25, 0},
      // No version found: the library is asked, newest first.
      {{}, 0x00180000, 24, 1},
      {{}, 0x00150000, 21, 2},  // what Java 21 to 23 accept
      {{}, 0x000a0000, 10, 4},  // Java 10 to 18
      {{}, 0x00090000, 9, 5},
      {{}, 0x00010008, 8, 5},  // Java 8 accepts 1.8 and older only
      {{}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(formatVersion(c.version)) + " JNI " + std::to_string(c.newestJni));
    LaunchParts parts;
    parts.version = c.version;
    if (c.newestJni != 0) parts.defaultInitArgsEntry = &acceptUpToNewest;
    gNewestJni = c.newestJni;
    // Both globals are shared by every case, so they are reset before each run.
    gProbes = 0;
    EXPECT_EQ(runtimeFeatureRelease(parts, parts), c.release);
    EXPECT_EQ(gProbes, c.probes);
  }
}

TEST(AppendModuleOptions, EachOptionOnlyForARuntimeThatAcceptsIt) {
  ModuleSettings settings;
  settings.mainModule = u"app.main";
  settings.modulePath = u"C:\\app\\mods\\a.jar;C:\\app\\mods\\b.jar;";
  // Leading, trailing and doubled blanks yield no empty piece. The expected --module-path also
  // loses the final ';'.
  settings.addOpens = u" java.base/java.lang  java.desktop/sun.awt=app.main ";
  settings.addExports = u"jdk.internal.vm.ci/jdk.vm.ci.code";
  // Blanks and commas both separate modules, and the empty piece between ",," is dropped.
  settings.enableNativeAccess = u"ALL-UNNAMED  app.main,,other ";
  const std::vector<std::string> modules = {
      "--module-path=C:\\app\\mods\\a.jar;C:\\app\\mods\\b.jar",
      "-Djdk.module.main=app.main",
      "--add-opens=java.base/java.lang=ALL-UNNAMED",
      // A piece that names its targets keeps them.
      "--add-opens=java.desktop/sun.awt=app.main",
      "--add-exports=jdk.internal.vm.ci/jdk.vm.ci.code=ALL-UNNAMED",
  };
  const std::string nativeAccess = "--enable-native-access=ALL-UNNAMED,app.main,other";
  struct Case {
    int release;
    bool modules;
    bool native;
  };
  // The pairs 8 and 9, and 16 and 17, sit on either side of the two release thresholds.
  const Case cases[] = {
      {7, false, false}, {8, false, false}, {9, true, false}, {16, true, false},
      {17, true, true},  {25, true, true},
      {0, true, true},  // nothing known: every option goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.release);
    // The existing option must stay first, which shows that the function appends rather than
    // replaces.
    JvmOptionList options = {"-Djava.class.path=x"};
    appendModuleOptions(settings, c.release, options);
    std::vector<std::string> expected = {"-Djava.class.path=x"};
    if (c.modules) expected.insert(expected.end(), modules.begin(), modules.end());
    if (c.native) expected.push_back(nativeAccess);
    std::vector<std::string> seen;
    for (const NarrowText& option : options) seen.emplace_back(option.view());
    EXPECT_EQ(seen, expected);
  }
}

TEST(AppendModuleOptions, SettingsOfBlanksOrSeparatorsAloneGiveNoOption) {
  ModuleSettings settings;
  settings.modulePath = u";;";
  settings.addOpens = u"   ";
  settings.addExports = u" ";
  settings.enableNativeAccess = u" , ,";
  JvmOptionList options;
  appendModuleOptions(settings, 25, options);
  EXPECT_TRUE(options.empty());
}

TEST(RuntimeRunsMainModule, RefusesARuntimeOlderThanJava9) {
  struct Case {
    const char16_t* mainModule;
    JreVersion version;
    jint newestJni;
    bool runs;
  };
  const Case cases[] = {
      {u"app", {{1, 8, 0, 392}}, 0x00180000, false},
      {u"app", {{9, 0, 0, 0}}, 0, true},
      {u"app", {{21, 0, 0, 0}}, 0, true},
      {u"app", {}, 0x00010008, false},  // no version found: the library's answer counts
      {u"app", {}, 0x000a0000, true},
      // A main class on the class path runs anywhere, and the library is not asked.
      {u"", {{1, 8, 0, 0}}, 0x00010008, true},
      {u"", {}, 0x00010008, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.mainModule) + " on " + toUtf8(formatVersion(c.version)));
    LaunchParts parts;
    parts.mainModule = c.mainModule;
    parts.version = c.version;
    // The entry is always set, so any probe would show in gProbes.
    parts.defaultInitArgsEntry = &acceptUpToNewest;
    gNewestJni = c.newestJni;
    gProbes = 0;
    testing::internal::CaptureStdout();
    bool runs = runtimeRunsMainModule(parts, parts, parts);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(runs, c.runs);
    // The refusal is printed on standard output, followed by a line holding a single blank.
    EXPECT_EQ(output, c.runs ? std::string()
                             : "Error: The main class is in module app, which needs Java 9 or later; "
                               "the Java runtime found is older.\n \n");
    if (c.mainModule[0] == u'\0') {
      EXPECT_EQ(gProbes, 0);
    }
  }
}

}  // namespace
}  // namespace koru
