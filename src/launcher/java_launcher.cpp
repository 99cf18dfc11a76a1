#include "launcher/java_launcher.h"

#include "launcher/single_instance.h"

namespace koru {

JavaLauncher* currentLauncher = nullptr;

JavaLauncher::JavaLauncher() { currentLauncher = this; }

JavaLauncher::~JavaLauncher() {
  // DestroyJavaVM returns once the program's last non-daemon thread has ended.
  if (JavaVM* vm = javaVm.load()) vm->DestroyJavaVM();
  releaseSingleInstance(*this);
  if (currentLauncher == this) currentLauncher = nullptr;
}

}  // namespace koru
