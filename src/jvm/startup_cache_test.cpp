/*
 * Tests the startup-cache step: which form a runtime's feature release gets, how the cache folder
 * is named, which user options rule a cache out, and whole runs that make a cache and then use it.
 * The StartupCacheRun fixture sets up an executable, a runtime with its own classes.jsa, and
 * LOCALAPPDATA, all in a scratch folder. prepare runs prepareStartupCache on fresh base options.
 * writeArchive writes the archive a JVM would write at exit, and finishStartupCache then keeps or
 * drops it. A making run must call prepare before writeArchive and finishStartupCache, because
 * madeFile is set by prepare.
 */
#include "jvm/startup_cache.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "jvm/jvm_options.h"
#include "platform/native_seam.h"
#include "platform/platform.h"
#include "platform/scratch_folder_test.h"
#include "support/paths.h"

namespace koru {
namespace {

// The last two parts are always zero, so version(1, 8) is the old 1.8 numbering, which the next
// test expects to get no form.
JreVersion version(int32_t a, int32_t b = 0) { return JreVersion{{a, b, 0, 0}}; }

// The cases place the boundaries: below 13 there is no form, 13 through 24 get the dynamic
// archive, and 25 and later get the AOT cache. Version 0 stands for an unknown runtime.
TEST(StartupCacheForm, FollowsTheFeatureRelease) {
  struct Case {
    JreVersion version;
    StartupCacheForm form;
  } cases[] = {
      {version(0), StartupCacheForm::none},  // unknown
      {version(1, 8), StartupCacheForm::none},
      {version(12), StartupCacheForm::none},
      {version(13), StartupCacheForm::dynamicArchive},
      {version(17), StartupCacheForm::dynamicArchive},
      {version(24), StartupCacheForm::dynamicArchive},
      {version(25), StartupCacheForm::aotCache},
      {version(26), StartupCacheForm::aotCache},
  };
  for (const Case& c : cases) {
    // The formatted version names the failing case in the test output.
    EXPECT_EQ(startupCacheForm(c.version), c.form) << toUtf8(formatVersion(c.version));
  }
}

// Without productCode or productName, the folder takes the executable's name minus its last
// extension (Tool.v2.exe gives Tool.v2). productCode wins over the executable, and productName
// over both. A trailing backslash on the base is not doubled, and an empty base gives an empty
// path.
TEST(StartupCacheFolder, NamesTheProductByItsIdentityOrTheExecutable) {
  LaunchSettings settings;
  EXPECT_EQ(startupCacheFolder(u"C:\\Local", settings, u"C:\\Apps\\Tool.v2.exe"),
            u"C:\\Local\\Tool.v2\\Startup Cache");
  settings.productCode = u"tool";
  EXPECT_EQ(startupCacheFolder(u"C:\\Local\\", settings, u"C:\\Apps\\Tool.exe"),
            u"C:\\Local\\tool\\Startup Cache");
  // The expected name shows the colon and question mark each turned into '_', and the outer spaces
  // and the final dot gone, leaving "My_ Tool_".
  settings.productName = u" My: Tool?. ";
  EXPECT_EQ(startupCacheFolder(u"C:\\Local", settings, u"C:\\Apps\\Tool.exe"),
            u"C:\\Local\\My_ Tool_\\Startup Cache");
  settings.productName = u"..";
  EXPECT_EQ(startupCacheFolder(u"C:\\Local", settings, u"C:\\Apps\\Tool.exe"),
            u"C:\\Local\\_\\Startup Cache");
  EXPECT_EQ(startupCacheFolder(u"", settings, u"C:\\Apps\\Tool.exe"), u"");
}

// Ordinary class-path, heap, logging and module options leave the cache allowed. Each listed
// option controls sharing, names an archive or class list, or changes the boot class path or
// module set, and any one of them alone turns the cache off.
TEST(StartupCacheOptions, UserChoicesOfSharingTurnTheCacheOff) {
  EXPECT_TRUE(optionsAllowStartupCache({"-Djava.class.path=a.jar", "-Xmx1g", "-Xlog:gc",
                                        "--add-modules=ALL-DEFAULT"}));
  for (const char* option : {"-Xshare:off", "-XX:SharedArchiveFile=x.jsa", "-XX:AOTCache=x.aot",
                             "-XX:AOTMode=off", "-XX:+AutoCreateSharedArchive",
                             "-XX:ArchiveClassesAtExit=x", "-XX:DumpLoadedClassList=x",
                             "-Xbootclasspath/a:lib", "--patch-module=m=x", "--limit-modules=m"}) {
    EXPECT_FALSE(optionsAllowStartupCache({"-Djava.class.path=a.jar", option})) << option;
  }
}

// An executable with a runtime, LOCALAPPDATA in a scratch folder, and the launch parts the cache
// step reads; the JVM's part (writing the archive) is played by the test.
class StartupCacheRun : public ::testing::Test {
 protected:
  // Version 17 selects the dynamic archive. classes.jsa is the runtime's own archive, which that
  // form needs beneath it. The module path makes App.exe the executable the cache is keyed on.
  void SetUp() override {
    ASSERT_TRUE(scratch_.ok());
    executable_ = scratch_.write(u"app\\App.exe", "exe");
    scratch_.write(u"app\\lib.jar", "jar");
    runtime_.jvmLibraryPath = scratch_.write(u"rt\\bin\\server\\jvm.dll", "jvm");
    scratch_.write(u"rt\\bin\\server\\classes.jsa", "the runtime's own archive");
    runtime_.javaHome = scratch_.path(u"rt\\");
    runtime_.version = version(17);
    settings_.startupCache = true;
    settings_.productName = u"App";
    seam::setModulePath(executable_);
    // In the launcher's backslash form, as Windows gives it.
    ASSERT_EQ(setenv("LOCALAPPDATA", toUtf8(scratch_.makeFolder(u"local")).c_str(), 1), 0);
  }
  // Both go back to neutral values so that later tests see neither this scratch executable nor its
  // LOCALAPPDATA.
  void TearDown() override {
    seam::setModulePath(u"\\opt\\koru\\koru.exe");
    unsetenv("LOCALAPPDATA");
  }

  // The cache step inserts its options at index 2, between the class path (the executable and
  // lib.jar joined by ';') and -Xmx64m.
  JvmOptionList baseOptions() const {
    return {"-Djava.library.path=x", toNarrow(u"-Djava.class.path=" + executable_ + u";" +
                                              scratch_.path(u"app\\lib.jar")),
            "-Xmx64m"};
  }

  // Prepares a run; answers the options the JVM would get.
  JvmOptionList prepare(StartupCache& cache) {
    // A new invocation on each call keeps options from an earlier prepare from piling up.
    JvmInvocation invocation;
    invocation.jvmOptions = baseOptions();
    prepareStartupCache(settings_, runtime_, invocation, cache);
    return invocation.jvmOptions;
  }

  // What the JVM does in a run that makes the dynamic archive: writes it at exit.
  void writeArchive(const StartupCache& cache, size_t size) {
    // The caller picks the size, and the kept file's name carries it: 1234 bytes give a name
    // ending "-1234.jsa".
    std::string bytes(size, 'a');
    std::filesystem::path path(seam::nativePath(cache.madeFile));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  TextList cacheFiles() const {
    // The folder is named after productName "App"; the listing drops the "." and ".." entries.
    TextList names = findEntryNames(scratch_.path(u"local\\App\\Startup Cache\\*"));
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const Text& name) { return name == u"." || name == u".."; }),
                names.end());
    return names;
  }

  // Makes a cache in one run and answers its path.
  Text makeCache() {
    StartupCache making;
    prepare(making);
    // Step make means no usable cache was found; the description explains any other step.
    EXPECT_EQ(making.step, StartupCache::Step::make) << toUtf8(making.description);
    writeArchive(making, 1000);
    finishStartupCache(making);
    return making.file;
  }

  ScratchFolder scratch_{"cache"};
  Text executable_;
  LaunchSettings settings_;
  ChosenRuntime runtime_;
};

// Each case leaves the base options unchanged: the setting is off, the version is unknown, or 11
// is below the first release with a form. No cache file is written in any of them.
TEST_F(StartupCacheRun, OffOrWithoutAFormLeavesTheOptionsAlone) {
  struct Case {
    bool on;
    JreVersion version;
    std::string description;
  } cases[] = {
      {false, version(17), "startup cache off"},
      {true, version(0), "no startup cache: the runtime's version is unknown"},
      {true, version(11), "no startup cache: runtime 11.0 has no form of it"},
  };
  for (const Case& c : cases) {
    settings_.startupCache = c.on;
    runtime_.version = c.version;
    StartupCache cache;
    EXPECT_EQ(prepare(cache), baseOptions());
    EXPECT_EQ(cache.step, StartupCache::Step::none);
    EXPECT_EQ(toUtf8(cache.description), c.description);
  }
  EXPECT_EQ(cacheFiles(), TextList{});
}

// The first run writes the archive at exit under a temporary "App-" name, with logging of class
// data silenced. The second run reads that same archive through SharedArchiveFile, and the folder
// then holds exactly one file.
TEST_F(StartupCacheRun, DynamicArchiveIsMadeUnderItsSizeThenUsed) {
  StartupCache making;
  JvmOptionList options = prepare(making);
  ASSERT_EQ(making.step, StartupCache::Step::make);
  Text folder = scratch_.path(u"local\\App\\Startup Cache\\");
  EXPECT_TRUE(startsWith(making.madeFile, folder + u"App-"));
  // After the class path, before the VM parameters, which may override them.
  JvmOptionList expected = baseOptions();
  expected.insert(expected.begin() + 2, {"-Xshare:auto", "-Xlog:cds*=off",
                                         toNarrow(u"-XX:ArchiveClassesAtExit=" + optionPath(making.madeFile))});
  EXPECT_EQ(options, expected);

  writeArchive(making, 1234);
  finishStartupCache(making);
  // "-1234.jsa" is nine units long, so this checks that the kept name ends with the size written
  // followed by .jsa.
  EXPECT_EQ(making.file, making.file.substr(0, making.file.size() - 9) + u"-1234.jsa");
  EXPECT_EQ(toUtf8(making.description), "startup cache made: " + toUtf8(making.file));
  EXPECT_FALSE(pathExists(making.madeFile));

  StartupCache using_;
  options = prepare(using_);
  EXPECT_EQ(using_.step, StartupCache::Step::use);
  EXPECT_EQ(using_.file, making.file);
  expected = baseOptions();
  expected.insert(expected.begin() + 2, {"-Xshare:auto", "-Xlog:cds*=off",
                                         toNarrow(u"-XX:SharedArchiveFile=" + optionPath(making.file))});
  EXPECT_EQ(options, expected);
  EXPECT_EQ(cacheFiles().size(), 1u);
}

// Each change in turn (the executable's size, runtime 17 to 17.1, the contents of jvm.dll) yields
// a different file name, and only the newest file stays in the folder.
TEST_F(StartupCacheRun, AnotherExecutableStateRuntimeOrOptionGivesANewFileAndTheOldGoes) {
  Text first = makeCache();
  // A change of the executable's size (its time may stay within the clock's step).
  scratch_.write(u"app\\App.exe", "exe, rebuilt");
  Text second = makeCache();
  EXPECT_NE(second, first);
  EXPECT_EQ(cacheFiles(), TextList{afterLastBackslash(second)});

  runtime_.version = version(17, 1);
  Text third = makeCache();
  EXPECT_NE(third, second);
  scratch_.write(u"rt\\bin\\server\\jvm.dll", "jvm, updated in place");
  Text fourth = makeCache();
  EXPECT_NE(fourth, third);
  EXPECT_EQ(cacheFiles(), TextList{afterLastBackslash(fourth)});
}

// Shrinking the file to 10 bytes breaks the match with the 1000 in its name. The next prepare then
// deletes it and goes back to make.
TEST_F(StartupCacheRun, DamagedOrUnfinishedArchivesAreNeverUsed) {
  Text kept = makeCache();
  // Cut short: the size in the name no longer matches, so the file goes and a new one is made.
  std::filesystem::resize_file(seam::nativePath(kept), 10);
  StartupCache again;
  prepare(again);
  EXPECT_EQ(again.step, StartupCache::Step::make);
  EXPECT_FALSE(pathExists(kept));

  // A run whose JVM wrote nothing keeps nothing; one that finds the name taken drops its own.
  finishStartupCache(again);
  EXPECT_EQ(toUtf8(again.description), "startup cache not made: the JVM wrote no archive");
  StartupCache first;
  StartupCache second;
  prepare(first);
  prepare(second);
  writeArchive(first, 50);
  finishStartupCache(first);
  // With "-other" appended, the two runs write separate files, so when the second finishes, the
  // first has already taken the final name.
  second.madeFile += u"-other";
  writeArchive(second, 50);
  finishStartupCache(second);
  EXPECT_TRUE(startsWith(second.description, u"startup cache not kept"));
  EXPECT_FALSE(pathExists(second.madeFile));
  EXPECT_EQ(cacheFiles(), TextList{afterLastBackslash(first.file)});
}

// Three separate reasons for no cache: the runtime lacks its own archive, the class path holds a
// folder, or LOCALAPPDATA cannot hold a folder.
TEST_F(StartupCacheRun, NoCacheForAFolderOnTheClassPathOrWithoutAWritablePlace) {
  StartupCache cache;
  // A dynamic archive needs the runtime's own beneath it.
  std::filesystem::remove(seam::nativePath(scratch_.path(u"rt\\bin\\server\\classes.jsa")));
  EXPECT_EQ(prepare(cache), baseOptions());
  EXPECT_EQ(toUtf8(cache.description), "no startup cache: the runtime has no class-data archive of its own");
  // An empty file brings the check back, since the later LOCALAPPDATA case expects its own
  // description rather than this one.
  scratch_.write(u"rt\\bin\\server\\classes.jsa", "");

  JvmInvocation invocation;
  // The "app" entry is a folder, so the single class-path option stays alone.
  invocation.jvmOptions = {toNarrow(u"-Djava.class.path=" + executable_ + u";" + scratch_.path(u"app"))};
  prepareStartupCache(settings_, runtime_, invocation, cache);
  EXPECT_EQ(cache.step, StartupCache::Step::none);
  EXPECT_EQ(invocation.jvmOptions.size(), 1u);

  // LOCALAPPDATA names a file: no folder can be made below it.
  scratch_.write(u"blocked", "");
  ASSERT_EQ(setenv("LOCALAPPDATA", toUtf8(scratch_.path(u"blocked")).c_str(), 1), 0);
  JvmOptionList options = prepare(cache);
  EXPECT_EQ(cache.step, StartupCache::Step::none);
  EXPECT_EQ(toUtf8(cache.description), "no startup cache: no folder for it under LOCALAPPDATA");
  EXPECT_EQ(options, baseOptions());
}

// The making run gets DumpLoadedClassList instead of an archive option. finishStartupCache hands
// java.exe the class list in a separate job, which writes the cache and then removes the list. The
// using run then gets AOTCache and no -Xshare:auto.
TEST_F(StartupCacheRun, AotCacheRunWritesAClassListAndAJobMakesTheCache) {
  runtime_.version = version(25);
  StartupCache making;
  JvmOptionList options = prepare(making);
  ASSERT_EQ(making.step, StartupCache::Step::make);
  JvmOptionList expected = baseOptions();
  expected.insert(expected.begin() + 2,
                  {"-Xshare:auto", "-Xlog:cds*=off", "-Xlog:aot*=off",
                   toNarrow(u"-XX:DumpLoadedClassList=" + optionPath(making.classList))});
  EXPECT_EQ(options, expected);
  EXPECT_EQ(making.javaProgram, scratch_.path(u"rt\\bin\\java.exe"));
  // The job's last argument is the class-path option exactly as the JVM got it.
  EXPECT_EQ(making.jobArguments.back(), fromNarrow(baseOptions()[1].view()));

  // A stand-in java that writes the archive the job names, as the real one does.
  std::string script = "#!/bin/sh\nfor a; do case \"$a\" in -XX:SharedArchiveFile=*) "
                       "printf aot > \"${a#-XX:SharedArchiveFile=}\";; esac; done\n";
  // The script writes "aot" to the path of any -XX:SharedArchiveFile= argument it receives; the
  // next line makes it runnable.
  scratch_.write(u"rt\\bin\\java", script);
  std::filesystem::permissions(seam::nativePath(scratch_.path(u"rt\\bin\\java")),
                               std::filesystem::perms::owner_all);
  // Stripping the scratch root gives the relative path that write expects, so the class list lands
  // where the making run named it.
  scratch_.write(Text(making.classList).substr(scratch_.root().size()), "java/lang/Object id: 0\n");
  finishStartupCache(making);
  EXPECT_TRUE(startsWith(making.description, u"startup cache being made by a job of its own"));
  // Each poll waits up to 500 × 10 ms, five seconds in all, because the job runs apart from this
  // thread.
  for (int i = 0; i < 500 && !pathExists(making.file); ++i) usleep(10000);
  ASSERT_TRUE(pathExists(making.file));
  for (int i = 0; i < 500 && pathExists(making.classList); ++i) usleep(10000);
  EXPECT_FALSE(pathExists(making.classList));
  EXPECT_FALSE(pathExists(making.madeFile));

  StartupCache using_;
  options = prepare(using_);
  EXPECT_EQ(using_.step, StartupCache::Step::use);
  expected = baseOptions();
  expected.insert(expected.begin() + 2, {"-Xlog:cds*=off", "-Xlog:aot*=off",
                                         toNarrow(u"-XX:AOTCache=" + optionPath(making.file))});
  EXPECT_EQ(options, expected);
}

}  // namespace
}  // namespace koru
