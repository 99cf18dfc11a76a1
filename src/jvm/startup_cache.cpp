#include "jvm/startup_cache.h"

#include <string_view>

#include "jvm/jvm_options.h"

#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "support/paths.h"

namespace koru {

namespace {

constexpr std::string_view kClassPathOption = "-Djava.class.path=";
constexpr std::string_view kModulePathOption = "--module-path=";
constexpr std::string_view kLibraryPathOption = "-Djava.library.path=";

// Options koru leaves to the user: with any of them the user chose how classes are shared.
constexpr std::string_view kUserSharingOptions[] = {
    "-Xshare",           "-XX:SharedArchiveFile", "-XX:ArchiveClassesAtExit",
    "-XX:+AutoCreateSharedArchive", "-XX:AOT", "-XX:+AOT", "-XX:-AOT",
    "-XX:DumpLoadedClassList", "-XX:SharedClassListFile", "-XX:-UseSharedSpaces",
    "-XX:SharedBaseAddress", "-Xbootclasspath/a",
    "--patch-module",    "--upgrade-module-path", "--limit-modules",
};

// The JVM's own messages about its archives, switched off before the user's VM parameters
// (which may switch them on again). Release 25 reports on the AOT cache under "aot"; an unknown
// tag would stop the JVM, so it is named only there.
constexpr const char* kQuietArchive = "-Xlog:cds*=off";
constexpr const char* kQuietAot = "-Xlog:aot*=off";

bool startsWithNarrow(const NarrowText& text, std::string_view prefix) {
  return text.view().substr(0, prefix.size()) == prefix;
}

uint64_t numberHash(uint64_t value, uint64_t hash) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xFF;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Whether every entry of the path lists (class path, module path) is a file or missing: the
// JVM refuses to archive classes from a folder, and says so on the console.
bool pathsHoldNoFolder(const JvmOptionList& options) {
  for (const NarrowText& option : options) {
    std::string_view prefix;
    if (startsWithNarrow(option, kClassPathOption)) prefix = kClassPathOption;
    if (startsWithNarrow(option, kModulePathOption)) prefix = kModulePathOption;
    if (prefix.empty()) continue;
    for (const Text& entry : splitAtSeparator(fromNarrow(option.view().substr(prefix.size())), u";")) {
      FileStamp stamp;
      if (!entry.empty() && fileStamp(entry, stamp) && stamp.folder) return false;
    }
  }
  return true;
}

// The options the AOT cache's job needs to see the same classes: the class path and the module
// options.
TextList jobClassOptions(const JvmOptionList& options) {
  TextList chosen;
  for (const NarrowText& option : options) {
    if (startsWithNarrow(option, kClassPathOption) || startsWithNarrow(option, "--") ||
        startsWithNarrow(option, "-Djdk.module.")) {
      chosen.push_back(fromNarrow(option.view()));
    }
  }
  return chosen;
}

// Creates the folder and its parent; true when it exists afterwards.
bool makeFolders(TextView folder) {
  uint32_t error = 0;
  Text parent = folderWithoutSeparator(folder);
  if (!createFolder(parent, error) && error != kErrorAlreadyExists) return false;
  if (!createFolder(folder, error) && error != kErrorAlreadyExists) return false;
  return true;
}

// The size a kept dynamic archive's name records ("<stem>-<size>.jsa"); false for any other name.
bool recordedSize(TextView name, TextView stem, uint64_t& size) {
  if (!startsWith(name, stem) || !endsWith(name, u".jsa")) return false;
  TextView digits = name.substr(stem.size(), name.size() - stem.size() - 4);
  if (digits.empty() || digits.size() > 19) return false;
  size = 0;
  for (char16_t unit : digits) {
    if (!isAsciiDigit(unit)) return false;
    size = size * 10 + static_cast<uint64_t>(unit - u'0');
  }
  return true;
}

void insertAfterClassPath(JvmOptionList& options, const JvmOptionList& added) {
  auto at = options.begin();
  while (at != options.end() && !startsWithNarrow(*at, kClassPathOption)) ++at;
  at = at == options.end() ? at : at + 1;
  options.insert(at, added.begin(), added.end());
}

}  // namespace

StartupCacheForm startupCacheForm(const JreVersion& version) {
  int32_t release = featureRelease(version);
  if (release >= 25) return StartupCacheForm::aotCache;
  if (release >= 13) return StartupCacheForm::dynamicArchive;
  return StartupCacheForm::none;
}

uint64_t textHash(TextView text, uint64_t hash) {
  for (char16_t unit : text) {
    hash ^= unit & 0xFF;
    hash *= 1099511628211ull;
    hash ^= unit >> 8;
    hash *= 1099511628211ull;
  }
  return hash;
}

Text hexText(uint64_t value) {
  Text text(16, u'0');
  for (size_t i = 16; i-- > 0; value >>= 4) text[i] = u"0123456789abcdef"[value & 0xF];
  return text;
}

Text startupCacheFolder(TextView localAppData, const LaunchSettings& settings,
                        TextView executablePath) {
  if (localAppData.empty()) return Text();
  Text product = trimmed(settings.productName);
  if (product.empty()) product = trimmed(settings.productCode);
  if (product.empty()) {
    product = afterLastBackslash(executablePath);
    size_t dot = product.rfind(u'.');
    if (dot != Text::npos && dot > 0) product.resize(dot);
  }
  for (char16_t& unit : product) {
    if (unit < 0x20 || TextView(u"\\/:*?\"<>|").find(unit) != TextView::npos) unit = u'_';
  }
  // Windows drops trailing dots and blanks from a name; "." and ".." name other folders.
  while (!product.empty() && (product.back() == u'.' || product.back() == u' ')) product.pop_back();
  if (product.empty()) product = u"_";
  return withTrailingBackslash(localAppData) + product + u"\\Startup Cache";
}

bool optionsAllowStartupCache(const std::vector<NarrowText>& options) {
  for (const NarrowText& option : options) {
    for (std::string_view sharing : kUserSharingOptions) {
      if (startsWithNarrow(option, sharing)) return false;
    }
  }
  return true;
}

void prepareStartupCache(const LaunchSettings& settings, const ChosenRuntime& runtime,
                         JvmInvocation& invocation, StartupCache& cache) {
  cache = StartupCache();
  if (!settings.startupCache) {
    cache.description = u"startup cache off";
    return;
  }
  cache.form = startupCacheForm(runtime.version);
  if (cache.form == StartupCacheForm::none) {
    cache.description = featureRelease(runtime.version) == 0
                            ? Text(u"no startup cache: the runtime's version is unknown")
                            : u"no startup cache: runtime " + formatVersion(runtime.version) +
                                  u" has no form of it";
    return;
  }
  const JvmOptionList& options = invocation.jvmOptions;
  if (!optionsAllowStartupCache(options)) {
    cache.description = u"no startup cache: the VM parameters choose class sharing themselves";
    return;
  }
  if (!pathsHoldNoFolder(options)) {
    cache.description = u"no startup cache: the class path holds a folder";
    return;
  }
  // A dynamic archive sits on top of the runtime's own, which lies beside the JVM library;
  // without it, release 17 refuses to start at all when asked to write one.
  if (cache.form == StartupCacheForm::dynamicArchive &&
      !pathExists(folderWithSeparator(runtime.jvmLibraryPath) + u"classes.jsa")) {
    cache.description = u"no startup cache: the runtime has no class-data archive of its own";
    return;
  }
  if (cache.form == StartupCacheForm::aotCache && runtime.javaHome.empty()) {
    cache.description = u"no startup cache: the runtime's home folder is unknown";
    return;
  }
  Text executable;
  uint32_t error = 0;
  FileStamp executableStamp;
  FileStamp libraryStamp;
  if (!queryModulePath(executable, error) || !fileStamp(executable, executableStamp) ||
      !fileStamp(runtime.jvmLibraryPath, libraryStamp)) {
    cache.description = u"no startup cache: the executable or the runtime cannot be read";
    return;
  }
  Text folder = startupCacheFolder(environmentVariable(u"LOCALAPPDATA"), settings, executable);
  if (folder.empty() || !makeFolders(folder)) {
    cache.description = u"no startup cache: no folder for it under LOCALAPPDATA";
    return;
  }

  // One cache per executable and runtime: the stem names the pair; the key everything the
  // cache depends on, so that a change of any of it gives a new name.
  Text name = afterLastBackslash(executable);
  if (size_t dot = name.rfind(u'.'); dot != Text::npos && dot > 0) name.resize(dot);
  Text stem = name + u"-" +
              hexText(textHash(asciiLowercase(runtime.jvmLibraryPath),
                               textHash(asciiLowercase(executable) + u"|")));
  uint64_t key = textHash(runtime.jvmLibraryPath);
  for (uint64_t value : {executableStamp.size, executableStamp.time, libraryStamp.size,
                         libraryStamp.time, static_cast<uint64_t>(cache.form)}) {
    key = numberHash(value, key);
  }
  for (int32_t part : runtime.version.parts) key = numberHash(static_cast<uint32_t>(part), key);
  // The library path holds the process's Path, which says nothing about the classes.
  for (const NarrowText& option : options) {
    if (!startsWithNarrow(option, kLibraryPathOption)) key = textHash(fromNarrow(option.view()) + u"\n", key);
  }
  Text keyed = stem + u"-" + hexText(key);
  Text base = folder + u"\\" + keyed;

  // Caches of other keys are stale. A kept dynamic archive whose size is not the one its name
  // records has been damaged, and the JVM would crash on it. Files of this key being made by
  // another instance stay.
  bool found = false;
  for (const Text& entry : findEntryNames(folder + u"\\" + stem + u"-*")) {
    Text path = folder + u"\\" + entry;
    bool stale = !startsWith(entry, keyed);
    if (!stale && cache.form == StartupCacheForm::dynamicArchive) {
      uint64_t size = 0;
      FileStamp stamp;
      if (recordedSize(entry, keyed + u"-", size)) {
        stale = !fileStamp(path, stamp) || stamp.size != size;
        if (!stale) {
          found = true;
          cache.file = path;
        }
      }
    } else if (!stale && entry == keyed + u".aot") {
      found = true;
      cache.file = path;
    }
    // A file that is in use stays until a later start.
    if (stale) static_cast<void>(removeFile(path));
  }

  JvmOptionList added{kQuietArchive};
  if (cache.form == StartupCacheForm::aotCache) added.push_back(kQuietAot);
  if (found) {
    cache.step = StartupCache::Step::use;
    cache.description = u"startup cache used: " + cache.file;
    added.push_back(toNarrow((cache.form == StartupCacheForm::aotCache ? u"-XX:AOTCache="
                                                                        : u"-XX:SharedArchiveFile=") +
                             optionPath(cache.file)));
    if (cache.form == StartupCacheForm::dynamicArchive) added.insert(added.begin(), "-Xshare:auto");
    insertAfterClassPath(invocation.jvmOptions, added);
    return;
  }

  Text own = u"." + decimalText(static_cast<uint64_t>(currentProcessId()));
  cache.madeFile = base + own + u".tmp";
  cache.classList = cache.form == StartupCacheForm::aotCache ? base + own + u".classlist" : Text();
  // The JVM reports a file it cannot write on the console (and release 17 then ends with status
  // 1), so the run's file must be one this process can make. It replaces the empty file.
  Text& runFile = cache.form == StartupCacheForm::aotCache ? cache.classList : cache.madeFile;
  static_cast<void>(removeFile(runFile));  // left by an earlier process of the same id
  if (!createEmptyFile(runFile)) {
    cache.description = u"no startup cache: " + folder + u" cannot be written";
    return;
  }
  cache.step = StartupCache::Step::make;
  added.insert(added.begin(), "-Xshare:auto");
  if (cache.form == StartupCacheForm::dynamicArchive) {
    cache.file = base;
    added.push_back(toNarrow(u"-XX:ArchiveClassesAtExit=" + optionPath(cache.madeFile)));
  } else {
    cache.file = base + u".aot";
    cache.javaProgram = runtime.javaHome + u"bin\\java.exe";
    cache.jobArguments = {u"-Xshare:dump", u"-XX:+AOTClassLinking", u"-Xlog:cds*=off",
                          u"-Xlog:aot*=off", u"-XX:SharedClassListFile=" + optionPath(cache.classList),
                          u"-XX:SharedArchiveFile=" + optionPath(cache.madeFile)};
    for (const Text& option : jobClassOptions(options)) cache.jobArguments.push_back(option);
    added.push_back(toNarrow(u"-XX:DumpLoadedClassList=" + optionPath(cache.classList)));
  }
  cache.description = u"startup cache being made: " + cache.file;
  insertAfterClassPath(invocation.jvmOptions, added);
}

namespace {

// Keeps the archive or starts the job, and says in the description what came of it.
void finishMaking(StartupCache& cache) {
  if (cache.form == StartupCacheForm::dynamicArchive) {
    FileStamp stamp;
    if (!fileStamp(cache.madeFile, stamp) || stamp.size == 0) {
      static_cast<void>(removeFile(cache.madeFile));
      cache.description = u"startup cache not made: the JVM wrote no archive";
      return;
    }
    // The size goes into the name, so that a later start can tell a damaged file.
    Text kept = cache.file + u"-" + decimalText(stamp.size) + u".jsa";
    if (!renameFileNoReplace(cache.madeFile, kept)) {
      static_cast<void>(removeFile(cache.madeFile));
      cache.description = u"startup cache not kept: another instance made it first, or " + kept +
                          u" cannot be written";
      return;
    }
    cache.file = kept;
    cache.description = u"startup cache made: " + kept;
    return;
  }
  // A JVM that was never created, or ended before it loaded a class, listed nothing.
  FileStamp list;
  if (!fileStamp(cache.classList, list) || list.size == 0) {
    static_cast<void>(removeFile(cache.classList));
    cache.description = u"startup cache not made: the JVM listed no classes";
    return;
  }
  if (!startDetachedJob(cache.javaProgram, cache.jobArguments, cache.madeFile, cache.file,
                        {cache.classList})) {
    static_cast<void>(removeFile(cache.classList));
    cache.description = u"startup cache not made: its job cannot be started";
    return;
  }
  cache.description = u"startup cache being made by a job of its own: " + cache.file;
}

}  // namespace

void finishStartupCache(StartupCache& cache) {
  if (cache.finished || cache.step != StartupCache::Step::make) return;
  cache.finished = true;
  finishMaking(cache);
  if (tracing()) trace({cache.description});
}

}  // namespace koru
