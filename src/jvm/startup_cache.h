// The start-up cache: the class data the JVM would otherwise load, verify and link at every
// start, kept in a file of the user's between runs. The first start of an executable on a
// runtime makes the file, later ones use it. Nothing of it may show: a cache that is missing,
// stale, damaged or refused only means a start without it.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/chosen_runtime.h"
#include "settings/jre_version.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

struct JvmInvocation;

/// The kinds of cache a runtime can keep.
enum class StartupCacheForm {
  none,
  /// A dynamic class-data archive (-XX:ArchiveClassesAtExit, -XX:SharedArchiveFile), on top of
  /// the runtime's own archive.
  dynamicArchive,
  /// An AOT cache: a full archive with the classes linked ahead of time, made from the class
  /// list of a run by a job of its own once the program has ended (-XX:AOTCache).
  aotCache,
};

/// The form a runtime of this version supports: the AOT cache from release 25, the dynamic
/// archive from release 13, none before, and none when the version is unknown (0.0.0.0).
StartupCacheForm startupCacheForm(const JreVersion& version);

/// What the cache does in one run.
struct StartupCache {
  enum class Step { none, use, make };
  StartupCacheForm form = StartupCacheForm::none;
  Step step = Step::none;
  /// Use: the cache file. Make: the name the finished file gets (for the dynamic archive
  /// without its "-<size>.jsa" end, which koru adds once the size is known).
  Text file;
  /// Make: the file the JVM (dynamic archive) or the job (AOT cache) writes, a name of this
  /// process's own, renamed to `file` once complete.
  Text madeFile;
  /// AOT cache, make: the class list this run writes, and the job that turns it into the cache.
  Text classList;
  Text javaProgram;
  TextList jobArguments;
  /// One line saying what happened: the cache used, made or refused, and why. A launch trace
  /// names it as it stands.
  Text description;
  bool finished = false;
};

/// Decides what the cache does in this run and adds the options for it to the invocation's JVM
/// options (after the class path, before the VM parameters, so that a parameter of the user's
/// overrides them). Removes this executable's caches for other runtimes states or options.
/// Never stops the launch: everything that goes wrong means no cache.
void prepareStartupCache(const LaunchSettings& settings, const ChosenRuntime& runtime,
                         JvmInvocation& invocation, StartupCache& cache);

/// Called once the JVM has ended (from the exit hook, or after DestroyJavaVM): keeps the
/// archive the JVM made under its final name, or starts the job that makes the AOT cache. Runs
/// once; later calls do nothing.
void finishStartupCache(StartupCache& cache);

/// The folder of the product's caches: "<local application data>\<product>\Startup Cache",
/// the product being "Product Name", else "Product Code", else the executable's name without
/// its extension, with the characters a file name cannot hold replaced by '_'. Empty when
/// `localAppData` is.
Text startupCacheFolder(TextView localAppData, const LaunchSettings& settings,
                        TextView executablePath);

/// Whether the JVM options leave the class-data sharing to koru: false when the user's options
/// choose it themselves (-Xshare, shared archives, AOT options, class lists) or use a form the
/// cache cannot hold (a boot class path appended to, patched or limited modules).
bool optionsAllowStartupCache(const std::vector<NarrowText>& options);

/// 64-bit FNV-1a over the UTF-16 units of a text, continuing from `hash`.
uint64_t textHash(TextView text, uint64_t hash = 14695981039346656037ull);

/// Sixteen lowercase hexadecimal digits.
Text hexText(uint64_t value);

}  // namespace koru
