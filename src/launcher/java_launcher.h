// The one launcher object of a process: it owns every setting, path, list and handle of the
// run, and is constructed, prepared, run (directly or by the service host) and torn down in
// that fixed order by the entry point.
#pragma once

#include <cstdint>
#include <optional>

#include "jvm/jvm_host.h"
#include "jvm/jvm_options.h"
#include "jvm/jvm_session.h"
#include "launcher/single_instance.h"
#include "runtime/chosen_runtime.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// The launcher is made of parts, each with one owner: LaunchSettings, which the settings read
/// of prepare fills; ChosenRuntime, which the runtime search fills; JvmInvocation, which option
/// assembly fills; JvmSession, the JVM itself; and SingleInstance, the mode's objects and
/// threads. Code below the launcher takes the parts it needs, not the launcher.
///
/// Threads: the entry thread constructs, prepares, runs (outside service mode) and tears down;
/// the service thread runs in service mode. Other threads reach the parts only through what
/// they are handed: the Java main thread the JvmRun, the hand-over and stop threads the
/// settings and the JVM to borrow (see SharedJvm), the JVM's hooks the session.
class JavaLauncher {
 public:
  JavaLauncher() = default;
  /// Teardown: destroys the JVM (waiting for the program's non-daemon threads), then releases
  /// the single-instance objects and threads, and then the JVM's hooks.
  ~JavaLauncher();
  JavaLauncher(const JavaLauncher&) = delete;
  JavaLauncher& operator=(const JavaLauncher&) = delete;

  /// Command line, settings, single-instance state, working folder, runtime search. False
  /// abandons the launch (the failure has been reported where it happened).
  bool prepare();

  /// Acts on the launch mode; answers the exit status of the run (0, or -1 on failure). Installs
  /// the JVM's hooks for the session, until the teardown.
  uint32_t run();

  /// Appends the command-line arguments after the program name to `invocation.arguments`.
  void parseCommandLine();

  /// Starts the paired product instead of the JVM; answers its exit code with "Pair Return
  /// Code", else 0 at once.
  uint32_t startPairedProduct();

  /// Makes the executable's folder the current folder.
  void overrideWorkingDirectory();

  /// The parts the Java main thread works with.
  JvmRun jvmRun() { return JvmRun{settings, invocation, session}; }

  LaunchSettings settings;
  ChosenRuntime runtime;
  JvmInvocation invocation;
  JvmSession session;
  SingleInstance instance;

 private:
  std::optional<JvmHooksInstalled> hooks_;
};

/// The exit status of a failed launch: all 32 bits set.
inline constexpr uint32_t kExitFailure = 0xFFFFFFFFu;

}  // namespace koru
