#include "launcher/java_launcher.h"
#include "platform/platform.h"
#include "platform/splash_screen.h"

namespace koru {

uint32_t JavaLauncher::startPairedProduct() {
  // The companion shows its own splash, if it has one.
  closeSplashScreen();
  uint32_t exitCode = 0;
  // The companion gets none of the launcher's arguments: its command line is its own path.
  bool started = startProcess(settings.pairProduct, settings.pairReturnCode, exitCode);
  // A companion that cannot be started is not reported, and the launch ends with 0.
  return started ? exitCode : 0;
}

}  // namespace koru
