#include "launcher/java_launcher.h"

namespace koru {

JavaLauncher::~JavaLauncher() {
  // DestroyJavaVM returns once the program's last non-daemon thread has ended; second instances
  // are still served meanwhile, so the single-instance threads end after it.
  session.javaVm.destroy();
  finishStartupCache(session.startupCacheRun);
  instance.release();
  hooks_.reset();
}

}  // namespace koru
