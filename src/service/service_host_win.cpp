#include "service/service_host.h"

#include "jvm/java_stop.h"
#include "platform/launch_trace.h"
#include "support/win/wide.h"

namespace koru {

namespace {

constexpr DWORD kAcceptStopAndShutdown = SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN;
constexpr DWORD kStopWaitHint = 3000;

// An own-process service need not name itself.
wchar_t kNoServiceName[] = L"";

// The service main function receives no context of its own: the dispatcher that calls it is
// run by this host, which leaves itself here for that run.
ServiceHost* dispatchingHost = nullptr;

DWORD WINAPI serviceControlHandler(DWORD control, DWORD, void*, void* context) {
  ServiceHost& host = *static_cast<ServiceHost*>(context);
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    // Nothing is reported once the service has stopped, and then no stop thread starts.
    if (!host.status.reportStopPending()) return NO_ERROR;
    // The handler returns at once; the Java side stops on a thread of its own. Without one the
    // request cannot be carried out: the stop is reported with the reason, not left pending.
    uint32_t error = 0;
    if (!host.application->requestStop(error)) host.status.reportStopped(error);
    return NO_ERROR;
  }
  host.status.reportAgain();
  return NO_ERROR;
}

void runServiceThread(ServiceHost& host, DWORD argc, wchar_t** argv) {
  SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerExW(kNoServiceName, serviceControlHandler, &host);
  if (handle == nullptr) return;
  host.status.setHandle(handle);
  // Reported running at once, before the Java program starts.
  if (!host.status.reportRunning()) return;

  TextList startArguments;
  for (DWORD i = 0; i < argc; ++i) startArguments.push_back(ToText(argv[i]));
  host.application->runService(startArguments);

  host.status.reportStopped();
}

void WINAPI serviceMain(DWORD argc, wchar_t** argv) {
  ServiceHost& host = *dispatchingHost;
  runServiceThread(host, argc, argv);
  host.serviceThreadDone();
}

DWORD WINAPI stopThread(void* application) {
  static_cast<ServiceApplication*>(application)->stopJavaApplication();
  return 0;
}

}  // namespace

void ServiceStatus::setHandle(SERVICE_STATUS_HANDLE handle) {
  std::lock_guard<Lock> hold(lock_);
  handle_ = handle;
}

bool ServiceStatus::reportRunning() {
  std::lock_guard<Lock> hold(lock_);
  if (stopped_) return false;
  status_.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status_.dwCurrentState = SERVICE_RUNNING;
  status_.dwControlsAccepted = kAcceptStopAndShutdown;
  status_.dwWin32ExitCode = NO_ERROR;
  status_.dwServiceSpecificExitCode = 0;
  status_.dwCheckPoint = 0;
  status_.dwWaitHint = 0;
  return reportLocked();
}

bool ServiceStatus::reportStopPending() {
  std::lock_guard<Lock> hold(lock_);
  if (stopped_) return false;
  status_.dwWin32ExitCode = NO_ERROR;
  status_.dwCheckPoint = 0;
  status_.dwCurrentState = SERVICE_STOP_PENDING;
  status_.dwWaitHint = kStopWaitHint;
  return reportLocked();
}

bool ServiceStatus::reportStopped(DWORD exitCode) {
  std::lock_guard<Lock> hold(lock_);
  // The first report closes the service manager's side; a second one must not follow it.
  if (stopped_) return true;
  stopped_ = true;
  status_.dwCurrentState = SERVICE_STOPPED;
  if (exitCode != NO_ERROR) status_.dwWin32ExitCode = exitCode;
  return reportLocked();
}

void ServiceStatus::reportAgain() {
  std::lock_guard<Lock> hold(lock_);
  if (!stopped_) static_cast<void>(reportLocked());  // the manager asks again if it must
}

bool ServiceStatus::reportLocked() { return SetServiceStatus(handle_, &status_) != 0; }

uint32_t ServiceHost::runServiceDispatcher() {
  dispatchingHost = this;
  SERVICE_TABLE_ENTRYW table[] = {{kNoServiceName, serviceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) return GetLastError();
  // The dispatcher returns once the service is reported stopped, which the JVM's exit hook does
  // before the JVM ends the process; only a service thread that has finished lets teardown in.
  {
    std::lock_guard<Lock> hold(lock_);
    serviceThreadEnded_.wait(lock_, [this] { return serviceThreadDone_; });
  }
  application->finishStops();
  return 0;
}

void ServiceHost::serviceThreadDone() {
  {
    std::lock_guard<Lock> hold(lock_);
    serviceThreadDone_ = true;
  }
  serviceThreadEnded_.notifyAll();
}

uint32_t ServiceApplication::runService(const TextList& startArguments) {
  if (!startArguments.empty()) {
    TextList& arguments = invocation->arguments;
    if (!settings->omitServiceName) arguments.push_back(startArguments.front());
    arguments.insert(arguments.end(), startArguments.begin() + 1, startArguments.end());
  }
  uint32_t result = run();
  // A stop request made while the run could still create a JVM has waited for this; without
  // a JVM it finds nothing to stop.
  openStopGate();
  return result;
}

bool ServiceApplication::requestStop(uint32_t& error) {
  std::lock_guard<Lock> hold(lock_);
  UniqueHandle thread(CreateThread(nullptr, 0, stopThread, this, 0, nullptr));
  if (!thread) {
    error = GetLastError();
    return false;
  }
  stopThreads_.push_back(std::move(thread));
  return true;
}

void ServiceApplication::stopJavaApplication() {
  trace({u"service stop requested"});
  traceEnding(u"service stop");
  // A stop that arrives while the JVM is still being created waits for it: the program is then
  // asked to stop as soon as it can be. Should the run end before a JVM exists, there is
  // nothing to stop, and the service thread reports the stop.
  {
    std::lock_guard<Lock> hold(lock_);
    stopGateOpened_.wait(lock_, [this] { return stopGateOpen_; });
  }
  callJavaStop(*settings, *jvm);
}

void ServiceApplication::finishStops() {
  openStopGate();
  // No stop thread starts any more: the dispatcher, and with it the control handler, is done.
  std::vector<UniqueHandle> threads;
  {
    std::lock_guard<Lock> hold(lock_);
    threads.swap(stopThreads_);
  }
  for (UniqueHandle& thread : threads) WaitForSingleObject(thread.get(), INFINITE);
}

void ServiceApplication::openStopGate() {
  {
    std::lock_guard<Lock> hold(lock_);
    stopGateOpen_ = true;
  }
  stopGateOpened_.notifyAll();
}

void ServiceApplication::onJvmCreated() { openStopGate(); }

void ServiceApplication::onJvmExit(int32_t) {
  if (host != nullptr) host->status.reportStopped();
}

void ServiceApplication::onJvmAbort() {
  if (host != nullptr) host->status.reportStopped();
}

}  // namespace koru
