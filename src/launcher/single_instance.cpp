/*
 * Supports single-instance mode. It decides from the settings whether the mode is requested, and
 * names the shared object after the executable's path. It packs handed-over arguments into the
 * fixed area of a shared block and reads them back, then calls the main class's secondaryMain with
 * them on the shared JVM. setUp marks the instance active and opens it only when the mode is
 * requested.
 */
#include "launcher/single_instance.h"

#include "jvm/jni_util.h"
#include "platform/platform.h"
#include "settings/launcher_settings.h"
#include "settings/settings_paths.h"
#include "settings/settings_store.h"

namespace koru {

namespace {

// The void form of secondaryMain is looked up first, and the int form only if it is absent. answer
// gets the int result, or 0 before a void call runs.
void runSecondaryMain(JNIEnv* env, const Text& mainClassName, const TextList& handedArguments,
                      const std::function<void(jint)>& answer) {
  LocalRef<jclass> mainClass(env, findClassByName(env, mainClassName));
  if (!mainClass) return;
  const char* const kVoidSignature = "([Ljava/lang/String;)V";
  const char* const kIntSignature = "([Ljava/lang/String;)I";
  jmethodID method = env->GetStaticMethodID(mainClass.get(), "secondaryMain", kVoidSignature);
  bool returnsInt = false;
  if (method == nullptr) {
    // A failed lookup leaves an exception pending, which must be cleared before the next JNI call.
    if (exceptionPending(env)) env->ExceptionClear();
    method = env->GetStaticMethodID(mainClass.get(), "secondaryMain", kIntSignature);
    returnsInt = true;
  }
  if (method == nullptr) return;
  LocalRef<jobjectArray> array(env, newJavaStringArray(env, handedArguments));
  if (!array) return;
  if (returnsInt) {
    jint result = env->CallStaticIntMethod(mainClass.get(), method, array.get());
    answer(result);
  } else {
    // The second instance need not wait for a method that gives no answer.
    answer(0);
    env->CallStaticVoidMethod(mainClass.get(), method, array.get());
  }
}

}  // namespace

bool singleInstanceRequested(LayeredSettings& settings) {
  // A service never runs single-instance, whatever the other setting says.
  if (readSetting(settings, kSectionApplication, u"Application Type") == u"service") return false;
  // Only the lower-case word switches the mode on.
  return readSetting(settings, kSectionApplication, u"Single Instance") == u"yes";
}

Text instanceObjectName(TextView executablePath) {
  // Every backslash becomes '_', so C:\Apps\App.exe gives C:_Apps_App.exe.
  Text name(executablePath);
  for (char16_t& unit : name) {
    if (unit == u'\\') unit = u'_';
  }
  return name;
}

Text instanceObjectName() {
  Text path;
  if (!modulePath(path)) return Text();
  return instanceObjectName(path);
}

bool writeArgumentsToBlock(const TextList& arguments, SingleInstanceBlock& block) {
  // One unit is counted for the closing zero and each argument adds its units plus a terminator,
  // so {"ab","c"} needs 1 + 3 + 2 = 6. The list is refused before anything is written.
  size_t needed = 1;
  for (const Text& argument : arguments) {
    needed += argument.size() + 1;
    if (needed > kArgumentAreaUnits) return false;
  }
  char16_t* area = block.argumentArea;
  // Zeroing the whole area first supplies every terminator and the closing zero, so the copy skips
  // them.
  for (size_t at = 0; at < kArgumentAreaUnits; ++at) area[at] = 0;
  size_t at = 0;
  for (const Text& argument : arguments) {
    for (char16_t unit : argument) area[at++] = unit;
    ++at;  // its terminator
  }
  return true;
}

TextList readArgumentsFromBlock(const SingleInstanceBlock& block) {
  // Another process wrote the area: the walk never leaves it, and text without its final pair of
  // zeros is not taken.
  const char16_t* area = block.argumentArea;
  TextList list;
  Text current;
  // Stopping one short of the end keeps the area[at + 1] read inside the area.
  for (size_t at = 0; at + 1 < kArgumentAreaUnits; ++at) {
    if (area[at] != 0) {
      current.push_back(area[at]);
      continue;
    }
    list.push_back(current);
    current.clear();
    // Two zeros in a row end the list: "ab\0c\0\0" gives {"ab","c"}.
    if (area[at + 1] == 0) return list;
  }
  // No final terminator: only the arguments already closed are taken.
  return list;
}

void callSecondaryMain(SharedJvm& jvm, const Text& mainClassName, const VmProvider& provider,
                       const TextList& handedArguments, const std::function<void(jint answer)>& answer) {
  jvm.runAttached(provider.acceptsIbm(), [&](JNIEnv* env) {
    runSecondaryMain(env, mainClassName, handedArguments, answer);
  });
}

bool SingleInstance::setUp(const LaunchSettings& settings, SharedJvm& jvm, const TextList& arguments) {
  Text path;
  if (!settingsFilePath(path)) return false;
  LayeredSettings layered(path);
  fillBuiltInSettings(layered);
  if (!singleInstanceRequested(layered)) return true;
  active_ = true;
  return open(settings, jvm, arguments);
}

}  // namespace koru
