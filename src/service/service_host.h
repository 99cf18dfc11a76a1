// Running the launcher as an own-process Windows service: the dispatcher, the service thread
// that calls run, the status every thread reports through, and the stop request that calls the
// main class's static stop().
//
// Threads: the entry thread runs the dispatcher, and with it the control handler; the service
// thread runs the launch; one stop thread per stop request calls stop(); any thread of the JVM
// may run its exit or abort hook. The status has one owner (ServiceStatus), the stop threads
// one (ServiceApplication), and the entry thread waits for the service thread and then for the
// stop threads before the launcher is torn down.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "jvm/jvm_exit_listener.h"
#include "jvm/jvm_options.h"
#include "jvm/jvm_session.h"
#include "settings/launch_settings.h"
#include "support/lock.h"
#include "support/text.h"
#include "support/win/unique.h"
#include "support/win/windows.h"

namespace koru {

class ServiceApplication;

/// The service status record and its handle, with one owner: the control handler, the service
/// thread and the JVM's hooks report through it. The lock guards the record and the handle and
/// makes each change and its SetServiceStatus one step, so that reports never cross; once
/// SERVICE_STOPPED has been reported nothing more is.
class ServiceStatus {
 public:
  /// The service thread's handle from RegisterServiceCtrlHandlerExW, before any report.
  void setHandle(SERVICE_STATUS_HANDLE handle);
  /// SERVICE_RUNNING, accepting stop and shutdown; false when it cannot be reported.
  bool reportRunning();
  /// SERVICE_STOP_PENDING with its wait hint; false, reporting nothing, once stopped, and when
  /// it cannot be reported.
  bool reportStopPending();
  /// SERVICE_STOPPED with `exitCode` as its Win32 exit code, once: a later call reports nothing
  /// and answers true.
  bool reportStopped(DWORD exitCode = NO_ERROR);
  /// The record unchanged (interrogate and the other controls); nothing once stopped.
  void reportAgain();

 private:
  bool reportLocked();  // lock_ held

  Lock lock_;
  SERVICE_STATUS status_{};                 // guarded by lock_
  SERVICE_STATUS_HANDLE handle_ = nullptr;  // guarded by lock_
  bool stopped_ = false;                    // guarded by lock_
};

/// The dispatcher's side; one per process.
class ServiceHost {
 public:
  /// Hands the entry thread to the service control dispatcher; answers 0 once the service has
  /// stopped and its service and stop threads are done, or the system error when the
  /// dispatcher cannot connect (started from a console).
  uint32_t runServiceDispatcher();

  /// The service thread's end: lets runServiceDispatcher go on.
  void serviceThreadDone();

  ServiceStatus status;
  ServiceApplication* application = nullptr;

 private:
  Lock lock_;
  Condition serviceThreadEnded_;
  /// Set when the service thread is done. A System.exit reports the service stopped from the
  /// exit hook and never sets it: the entry thread keeps waiting while the JVM ends the
  /// process with the program's status, instead of tearing the launcher down under it.
  bool serviceThreadDone_ = false;  // guarded by lock_
};

/// Runs the Java program for the service and asks it to stop; the JVM's exit and abort hooks
/// report the service stopped before the JVM ends the process. The lock guards the stop gate
/// and the stop threads.
class ServiceApplication : public JvmExitListener {
 public:
  /// Appends the start arguments (the service name first, unless omitted) and runs the launch.
  /// Opens the stop gate when the run is over, whatever its result.
  uint32_t runService(const TextList& startArguments);
  /// Starts one stop thread; false with the system error when it cannot be started.
  bool requestStop(uint32_t& error);
  /// The body of a stop thread: waits until the JVM exists or the run is over, then calls the
  /// main class's static stop() when there is a JVM.
  void stopJavaApplication();
  /// Entry thread, once the service thread is done: opens the stop gate and waits for every
  /// stop thread, so that none outlives the launcher.
  void finishStops();
  void onJvmExit(int32_t code) override;
  void onJvmAbort() override;
  void onJvmCreated() override;

  ServiceHost* host = nullptr;
  /// The launch being served: the settings it read, the invocation that receives the start
  /// arguments, the JVM a stop request borrows, and the run itself.
  const LaunchSettings* settings = nullptr;
  JvmInvocation* invocation = nullptr;
  SharedJvm* jvm = nullptr;
  std::function<uint32_t()> run;

 private:
  void openStopGate();

  Lock lock_;
  Condition stopGateOpened_;
  /// Open once the JVM exists or the run is over: a stop request waits for it.
  bool stopGateOpen_ = false;  // guarded by lock_
  std::vector<UniqueHandle> stopThreads_;  // guarded by lock_
};

}  // namespace koru
