// The console entry point: construct, prepare, run (or serve), tear down.
#include "launcher/java_launcher.h"
#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "platform/splash_screen.h"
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
  koru::startLaunchTrace();
  uint32_t status;
  {
    // The service objects outlive the launcher: its teardown waits in DestroyJavaVM, during
    // which a System.exit still reaches them through the exit hook.
    koru::ServiceApplication application;
    koru::ServiceHost host;
    koru::JavaLauncher launcher;
    status = launch(launcher, host, application);
    // Whatever ended the launch, nothing of it stays on the screen while the JVM ends.
    koru::closeSplashScreen();
  }
  koru::launchTrace().end(static_cast<int32_t>(status), nullptr);
  return static_cast<int>(status);
}
