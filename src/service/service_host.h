// Running the launcher as an own-process Windows service: the dispatcher, the service thread
// that calls run, and the stop request that calls the main class's static stop().
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "jvm/jvm_exit_listener.h"
#include "jvm/jvm_options.h"
#include "jvm/jvm_session.h"
#include "settings/launch_settings.h"
#include "support/text.h"
#include "support/win/unique.h"
#include "support/win/windows.h"

namespace koru {

class ServiceApplication;

/// The service status record and its handle; one per process.
class ServiceHost {
 public:
  /// Hands the entry thread to the service control dispatcher; answers 0 once the service has
  /// stopped, or the system error when the dispatcher cannot connect (started from a console).
  uint32_t runServiceDispatcher();

  /// Sets SERVICE_STOPPED and reports it, once: a later call (the service thread after an exit
  /// hook, or a hook after the service thread) reports nothing and answers true.
  bool reportStopped();

  /// Whether the stop has been reported; no other state is reported after it.
  bool stopReported() const { return stopped_.load(); }

  SERVICE_STATUS status{};
  SERVICE_STATUS_HANDLE statusHandle = nullptr;
  ServiceApplication* application = nullptr;
  /// Set when the service thread is done. A System.exit reports the service stopped from the
  /// exit hook and never sets it: the entry thread keeps waiting while the JVM ends the
  /// process with the program's status, instead of tearing the launcher down under it.
  UniqueHandle serviceThreadDone;

 private:
  std::atomic<bool> stopped_{false};
};

/// Runs the Java program for the service and asks it to stop; the JVM's exit and abort hooks
/// report the service stopped before the JVM ends the process.
class ServiceApplication : public JvmExitListener {
 public:
  /// Appends the start arguments (the service name first, unless omitted) and runs the launch.
  /// Sets `stopMayProceed` when the run is over, whatever its result.
  uint32_t runService(const TextList& startArguments);
  /// Starts one stop thread; its handle is not kept.
  void requestStop();
  /// The body of a stop thread: waits until the JVM exists or the run is over, then calls the
  /// main class's static stop() when there is a JVM.
  void stopJavaApplication();
  void onJvmExit(int32_t code) override;
  void onJvmAbort() override;
  void onJvmCreated() override;

  ServiceHost* host = nullptr;
  /// The launch being served: the settings it read, the invocation that receives the start
  /// arguments, the JVM a stop request reaches, and the run itself.
  const LaunchSettings* settings = nullptr;
  JvmInvocation* invocation = nullptr;
  JvmSession* session = nullptr;
  std::function<uint32_t()> run;
  /// Set once the JVM exists or the run is over: a stop request waits for it.
  UniqueHandle stopMayProceed;
};

}  // namespace koru
