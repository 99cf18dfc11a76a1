#include "launcher/java_launcher.h"

#include "launcher/single_instance.h"
#include "runtime/runtime_search.h"

namespace koru {

JavaLauncher* currentLauncher = nullptr;

JavaLauncher::JavaLauncher() { currentLauncher = this; }

JavaLauncher::~JavaLauncher() {
  // DestroyJavaVM returns once the program's last non-daemon thread has ended.
  if (JavaVM* vm = javaVm.load()) vm->DestroyJavaVM();
  releaseSingleInstance(*this);
  if (currentLauncher == this) currentLauncher = nullptr;
}

bool JavaLauncher::locateJavaRuntime() { return koru::locateJavaRuntime(*this, *this); }

}  // namespace koru
