#include "jvm/java_stop.h"

#include "jvm/jni_util.h"

namespace koru {

void callJavaStop(const LaunchSettings& settings, JvmSession& session) {
  // The JVM is published by the Java main thread; read it once, as it stands now.
  JavaVM* vm = session.javaVm.load();
  if (vm == nullptr) return;
  // A main class without stop() leaves a NoSuchMethodError, described like any exception stop()
  // itself throws.
  runAttached(vm, settings.vmProvider.acceptsIbm(), [&settings](JNIEnv* env) {
    LocalRef<jclass> mainClass(env, findClassByName(env, settings.mainClassName));
    if (!mainClass) return;
    jmethodID stop = env->GetStaticMethodID(mainClass.get(), "stop", "()V");
    if (stop != nullptr) env->CallStaticVoidMethodA(mainClass.get(), stop, nullptr);
  });
}

}  // namespace koru
