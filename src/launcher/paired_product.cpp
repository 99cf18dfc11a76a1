#include "launcher/java_launcher.h"
#include "platform/platform.h"

namespace koru {

uint32_t JavaLauncher::startPairedProduct() {
  // The companion gets none of the launcher's arguments: its command line is its own path.
  uint32_t exitCode = 0;
  // A companion that cannot be started is not reported: the launch ends with 0, as it does
  // when it is started and not waited for.
  if (!startProcess(pairProduct, pairReturnCode, exitCode)) return 0;
  return exitCode;
}

}  // namespace koru
