#include "service/service_host.h"

#include "jvm/java_stop.h"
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
  // Once the stop has been reported the record is final.
  if (host.stopReported()) return NO_ERROR;
  if (control == SERVICE_CONTROL_STOP || control == SERVICE_CONTROL_SHUTDOWN) {
    host.status.dwWin32ExitCode = 0;
    host.status.dwCheckPoint = 0;
    host.status.dwCurrentState = SERVICE_STOP_PENDING;
    host.status.dwWaitHint = kStopWaitHint;
    // The handler returns at once; the Java side stops on a thread of its own.
    if (SetServiceStatus(host.statusHandle, &host.status)) host.application->requestStop();
    return NO_ERROR;
  }
  SetServiceStatus(host.statusHandle, &host.status);
  return NO_ERROR;
}

void runServiceThread(ServiceHost& host, DWORD argc, wchar_t** argv) {
  host.statusHandle = RegisterServiceCtrlHandlerExW(kNoServiceName, serviceControlHandler, &host);
  if (host.statusHandle == nullptr) return;

  // Reported running at once, before the Java program starts.
  host.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  host.status.dwCurrentState = SERVICE_RUNNING;
  host.status.dwControlsAccepted = kAcceptStopAndShutdown;
  host.status.dwWin32ExitCode = 0;
  host.status.dwServiceSpecificExitCode = 0;
  host.status.dwCheckPoint = 0;
  host.status.dwWaitHint = 0;
  if (!SetServiceStatus(host.statusHandle, &host.status)) return;

  TextList startArguments;
  for (DWORD i = 0; i < argc; ++i) startArguments.push_back(ToText(argv[i]));
  host.application->runService(startArguments);

  host.reportStopped();
}

void WINAPI serviceMain(DWORD argc, wchar_t** argv) {
  ServiceHost& host = *dispatchingHost;
  runServiceThread(host, argc, argv);
  SetEvent(host.serviceThreadDone.get());
}

DWORD WINAPI stopThread(void* application) {
  static_cast<ServiceApplication*>(application)->stopJavaApplication();
  return 0;
}

}  // namespace

uint32_t ServiceHost::runServiceDispatcher() {
  serviceThreadDone.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  application->stopMayProceed.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  dispatchingHost = this;
  SERVICE_TABLE_ENTRYW table[] = {{kNoServiceName, serviceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) return GetLastError();
  // The dispatcher returns once the service is reported stopped, which the JVM's exit hook does
  // before the JVM ends the process; only a service thread that has finished lets teardown in.
  if (serviceThreadDone) WaitForSingleObject(serviceThreadDone.get(), INFINITE);
  return 0;
}

bool ServiceHost::reportStopped() {
  // The first report closes the service manager's side; a second one must not follow it.
  if (stopped_.exchange(true)) return true;
  status.dwCurrentState = SERVICE_STOPPED;
  return SetServiceStatus(statusHandle, &status) != 0;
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
  if (stopMayProceed) SetEvent(stopMayProceed.get());
  return result;
}

void ServiceApplication::requestStop() {
  // The stop thread is not waited for; its handle is closed at once.
  UniqueHandle thread(CreateThread(nullptr, 0, stopThread, this, 0, nullptr));
}

void ServiceApplication::stopJavaApplication() {
  // A stop that arrives while the JVM is still being created waits for it: the program is then
  // asked to stop as soon as it can be. Should the run end before a JVM exists, there is
  // nothing to stop, and the service thread reports the stop.
  if (!stopMayProceed || WaitForSingleObject(stopMayProceed.get(), INFINITE) != WAIT_OBJECT_0) return;
  callJavaStop(*settings, *session);
}

void ServiceApplication::onJvmCreated() {
  if (stopMayProceed) SetEvent(stopMayProceed.get());
}

void ServiceApplication::onJvmExit(int32_t) {
  if (host != nullptr) host->reportStopped();
}

void ServiceApplication::onJvmAbort() {
  if (host != nullptr) host->reportStopped();
}

}  // namespace koru
