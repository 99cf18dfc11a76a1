// The one launcher object of a process: it owns every setting, path, list and handle of the
// run, and is constructed, prepared, run (directly or by the service host) and torn down in
// that fixed order by the entry point.
#pragma once

#include <cstdint>
#include <memory>

#include "jvm/jvm_host.h"
#include "jvm/jvm_options.h"
#include "jvm/jvm_session.h"
#include "runtime/chosen_runtime.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

class SingleInstanceObjects;

/// Frees the single-instance objects (defined with them, where their type is complete).
struct SingleInstanceObjectsDeleter {
  void operator()(SingleInstanceObjects* objects) const;
};

/// The launcher is made of parts, each with one owner: LaunchSettings, which the settings read
/// of prepare fills; ChosenRuntime, which the runtime search fills; JvmInvocation, which option
/// assembly fills; and JvmSession, the JVM itself. Code below the launcher takes the parts it
/// needs, not the launcher.
class JavaLauncher : public LaunchSettings,
                     public ChosenRuntime,
                     public JvmInvocation,
                     public JvmSession {
 public:
  /// Sets every member to its initial value and makes this the current launcher and JVM
  /// session.
  JavaLauncher();
  /// Teardown: destroys the JVM (waiting for the program's non-daemon threads), then releases
  /// the single-instance state.
  ~JavaLauncher();
  JavaLauncher(const JavaLauncher&) = delete;
  JavaLauncher& operator=(const JavaLauncher&) = delete;

  /// Command line, settings, single-instance state, working folder, runtime search. False
  /// abandons the launch (the failure has been reported where it happened).
  bool prepare();

  /// Acts on the launch mode; answers the exit status of the run (0, or -1 on failure).
  uint32_t run();

  /// Appends the command-line arguments after the program name to `arguments`.
  void parseCommandLine();

  /// Starts the paired product instead of the JVM; answers its exit code with "Pair Return
  /// Code", else 0 at once.
  uint32_t startPairedProduct();

  /// Makes the executable's folder the current folder.
  void overrideWorkingDirectory();

  /// Fills `jvmLibraryPath` and settles `handOverToPairedProduct`; false when no runtime can be
  /// had (the user cancelled the dialog, or none could be shown).
  bool locateJavaRuntime();

  /// The parts the Java main thread works with.
  JvmRun jvmRun() { return JvmRun{*this, *this, *this}; }

  /// The shared block, the ready event and the message thread of single-instance mode, with
  /// one owner; null outside the mode.
  std::unique_ptr<SingleInstanceObjects, SingleInstanceObjectsDeleter> instanceObjects;
  bool firstInstance = false;
  bool singleInstance = false;
};

/// The process's launcher, set by its constructor. (The JVM hooks reach its JvmSession part
/// through currentJvmSession.)
extern JavaLauncher* currentLauncher;

/// The exit status of a failed launch: all 32 bits set.
inline constexpr uint32_t kExitFailure = 0xFFFFFFFFu;

}  // namespace koru
