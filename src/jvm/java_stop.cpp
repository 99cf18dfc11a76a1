#include "jvm/java_stop.h"

#include "jvm/jni_util.h"

namespace koru {

void callJavaStop(const LaunchSettings& settings, SharedJvm& jvm) {
  // A main class without stop() leaves a NoSuchMethodError, described like any exception stop()
  // itself throws.
  jvm.runAttached(settings.vmProvider.acceptsIbm(), [&settings](JNIEnv* env) {
    LocalRef<jclass> mainClass(env, findClassByName(env, settings.mainClassName));
    if (!mainClass) return;
    jmethodID stop = env->GetStaticMethodID(mainClass.get(), "stop", "()V");
    if (stop != nullptr) env->CallStaticVoidMethodA(mainClass.get(), stop, nullptr);
  });
}

}  // namespace koru
