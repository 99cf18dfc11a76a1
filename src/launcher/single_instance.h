// Single-instance mode: the first process started from an executable path runs the Java program;
// every later one hands its arguments to the first through a shared block and ends with the
// first instance's answer. Second instances take turns: a named mutex is held from writing the
// arguments until the answer is read, so the one block carries one set of arguments at a time.
// The block layout, the argument packing and the call of the main class's secondaryMain are
// portable; the kernel objects and threads live in single_instance_win.cpp (the native build
// has no second instances).
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "jvm/jvm_session.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

class LayeredSettings;

/// Code units of the argument area: each argument with its terminator, then one more zero.
inline constexpr size_t kArgumentAreaUnits = 1040;

/// The block shared by every process started from the same executable path (little-endian).
struct SingleInstanceBlock {
  uint32_t messageThreadId;  // the first instance's message thread
  uint32_t processId;        // the first instance
  uint32_t handOverMessage;  // the registered message for the object name
  char16_t argumentArea[kArgumentAreaUnits];  // written by a second instance
};
static_assert(sizeof(SingleInstanceBlock) == 2092, "the shared block is 2092 bytes");

/// Whether the settings switch single-instance mode on: "Single Instance" in "Application" is
/// exactly "yes" and "Application Type" is not "service" (a service never runs in this mode).
bool singleInstanceRequested(LayeredSettings& settings);

/// The executable path with every backslash replaced by '_': the name of the file mapping and of
/// the registered message. The ready event's name is this followed by "_upr_evt".
Text instanceObjectName(TextView executablePath);

/// The same for the running executable; empty when its path cannot be had (reported there).
Text instanceObjectName();

/// A second instance's copy of `arguments` into `argumentArea`; false, writing nothing, when
/// they do not fit with their terminators.
bool writeArgumentsToBlock(const TextList& arguments, SingleInstanceBlock& block);

/// The first instance's reading of `argumentArea`; an unterminated last argument is dropped.
TextList readArgumentsFromBlock(const SingleInstanceBlock& block);

/// What a hand-over thread does once the JVM exists: attaches to `jvm`, finds the static
/// secondaryMain of `mainClassName` (the void variant first, then the int variant), calls it
/// with `handedArguments` and gives the second instance its answer through `answer` (0 before a
/// void secondaryMain runs, the int result after an int one returns). Without the JVM, the
/// method, the attach or the array no answer is given. Describes a pending exception and
/// detaches (not when `provider` accepts IBM runtimes).
void callSecondaryMain(SharedJvm& jvm, const Text& mainClassName, const VmProvider& provider,
                       const TextList& handedArguments, const std::function<void(jint answer)>& answer);

class SingleInstanceObjects;

/// The mode for one process: off, the first instance (which serves second instances on threads
/// of its own) or a second instance. Owns every kernel object and thread of the mode. The entry
/// thread calls every member; the first instance's message and hand-over threads read the
/// settings and borrow the JVM handed to setUp, which therefore outlive release.
class SingleInstance {
 public:
  SingleInstance();
  /// Releases what release has not.
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  /// The prepare step: reads the settings file and, when it asks for the mode, opens the shared
  /// objects. A first instance starts serving second instances with the main class and IBM
  /// choice of `settings` in `jvm`; a second instance waits for its turn and hands `arguments`
  /// over. Objects that cannot be had leave the mode off. False when no settings file can be
  /// named or a second instance cannot hand over.
  bool setUp(const LaunchSettings& settings, SharedJvm& jvm, const TextList& arguments);

  /// Whether the mode is on, and whether this process is the first instance.
  bool active() const { return active_; }
  bool first() const { return first_; }

  /// A first instance's signal that the JVM and the main class exist: hand-over threads may
  /// call secondaryMain from now on. Does nothing outside the mode.
  void signalReady();

  /// A second instance's wait for the first instance's answer, which becomes the exit status:
  /// the answer posted by its hand-over thread, or the first instance's exit status once it has
  /// ended. Gives the turn to the next second instance.
  uint32_t waitForFirstInstance();

  /// Teardown, after the JVM is destroyed: stops the message thread, lets hand-over threads
  /// still waiting for the JVM go (they find none), waits for every hand-over thread, and
  /// releases the objects.
  void release();

 private:
  // Opens or creates the shared objects (single_instance_win.cpp).
  bool open(const LaunchSettings& settings, SharedJvm& jvm, const TextList& arguments);

  std::unique_ptr<SingleInstanceObjects> objects_;
  bool active_ = false;
  bool first_ = false;
};

}  // namespace koru
