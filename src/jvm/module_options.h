// Options that only a runtime of a certain release accepts: the module path and a main module
// (Java 9), opened and exported packages (Java 9), and native access (Java 17). Each is left
// out for a runtime too old for it, so that one executable runs on Java 8 as on today's
// releases.
#pragma once

#include "jvm/jvm_options.h"
#include "jvm/jvm_session.h"
#include "runtime/chosen_runtime.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// The release that brought the module system: --module-path, --add-opens, --add-exports and
/// the jdk.module.main property, documented in java(1) and `java --help-extra` of JDK 17 and 25.
inline constexpr int kModulesRelease = 9;
/// The release whose `java --help` first lists --enable-native-access (JDK 17); JDK 22 and
/// later warn when a restricted method is called without it.
inline constexpr int kNativeAccessRelease = 17;

/// What the module settings ask of the JVM, as read from the settings.
struct ModuleSettings {
  /// The module of a modular "Main Class"; empty for a main class on the class path.
  Text mainModule;
  /// "Module Path" resolved like the class path: entries each followed by ';'.
  Text modulePath;
  /// "Add Opens" and "Add Exports": module/package pieces separated by blanks.
  Text addOpens;
  Text addExports;
  /// "Enable Native Access": modules separated by blanks or commas (ALL-UNNAMED for the class
  /// path).
  Text enableNativeAccess;

  bool empty() const;
};

/// The feature release of the chosen runtime (8 for 1.8.0_392, 17 for 17.0.2). When the
/// search found no version, the loaded JVM library is asked which JNI versions it accepts
/// (JNI_GetDefaultJavaVMInitArgs answers JNI_OK only for those): the newest of 24, 21, 19, 10
/// and 9 it accepts, else 8. That floor errs low, so that an option is never handed to a JVM
/// that refuses to start with it. 0 when no library is loaded.
int runtimeFeatureRelease(const ChosenRuntime& runtime, const JvmSession& session);

/// Appends the options of `settings` that a runtime of `release` accepts (0: unknown, all of
/// them): --module-path=..., -Djdk.module.main=<module> (what `java --module` hands the JVM;
/// the jdk.module.path property is reserved and ignored when set with -D), then
/// --add-opens=M/P=ALL-UNNAMED, --add-exports=M/P=ALL-UNNAMED (a piece that names its own
/// targets after "=" keeps them) and --enable-native-access=<modules joined by commas>.
void appendModuleOptions(const ModuleSettings& settings, int release, JvmOptionList& options);

/// False, after text 232, when the main class is in a module and the runtime is older than
/// Java 9; true otherwise.
bool runtimeRunsMainModule(const LaunchSettings& settings, const ChosenRuntime& runtime,
                           const JvmSession& session);

}  // namespace koru
