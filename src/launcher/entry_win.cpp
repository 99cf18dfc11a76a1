// The console entry point: construct, prepare, run (or serve), tear down.
#include "launcher/java_launcher.h"
#include "platform/platform.h"
#include "service/service_host.h"
#include "settings/settings_paths.h"
#include "support/failure.h"

namespace {

uint32_t launch(koru::JavaLauncher& launcher, koru::ServiceHost& host,
                koru::ServiceApplication& application) {
  // Should the locale not change, conversions keep the thread's current code page.
  static_cast<void>(koru::useSystemDefaultThreadLocale());
  if (!launcher.prepare()) return koru::kExitFailure;
  if (!launcher.settings.serviceMode) return launcher.run();

  koru::Text executable;
  if (!koru::modulePath(executable)) return koru::kExitFailure;
  application.settings = &launcher.settings;
  application.invocation = &launcher.invocation;
  application.jvm = &launcher.session.javaVm;
  application.run = [&launcher] { return launcher.run(); };
  application.host = &host;
  host.application = &application;
  launcher.session.exitListener = &application;
  return host.runServiceDispatcher();
}

}  // namespace

int main() {
  koru::installAllocationFailureHandler();
  uint32_t status;
  {
    // The service objects outlive the launcher: its teardown waits in DestroyJavaVM, during
    // which a System.exit still reaches them through the exit hook.
    koru::ServiceApplication application;
    koru::ServiceHost host;
    koru::JavaLauncher launcher;
    status = launch(launcher, host, application);
  }
  return static_cast<int>(status);
}
