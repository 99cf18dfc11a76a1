#include "launcher/java_launcher.h"

#include <jni.h>

#include "launcher/single_instance.h"
#include "runtime/runtime_search.h"

namespace koru {

JavaLauncher* currentLauncher = nullptr;

JavaLauncher::JavaLauncher() {
  currentLauncher = this;
  currentJvmSession = this;
  // Once the main class exists, a waiting second instance may hand over its arguments.
  mainClassFound = [this] { signalInstanceReady(*this); };
}

JavaLauncher::~JavaLauncher() {
  // DestroyJavaVM returns once the program's last non-daemon thread has ended.
  if (JavaVM* vm = javaVm.load()) vm->DestroyJavaVM();
  finishStartupCache(startupCacheRun);
  releaseSingleInstance(*this);
  if (currentLauncher == this) currentLauncher = nullptr;
  if (currentJvmSession == this) currentJvmSession = nullptr;
}

bool JavaLauncher::locateJavaRuntime() { return koru::locateJavaRuntime(*this, *this); }

}  // namespace koru
