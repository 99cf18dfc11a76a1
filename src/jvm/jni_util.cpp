/*
 * JNI helpers that make Java strings and string arrays from UTF-16 text, find classes by internal
 * name and call System.exit. Each intermediate local reference is held in a LocalRef, so it is
 * deleted on every return path, and only the result reference reaches the caller. The string and
 * class helpers return null on a failed step and leave the JVM's exception pending.
 */
#include "jvm/jni_util.h"

namespace koru {

jstring newJavaString(JNIEnv* env, TextView text) {
  LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
  if (!stringClass) return nullptr;
  // The char[] constructor takes the UTF-16 units as they are: no code page is involved, so
  // supplementary characters and embedded zeros arrive unchanged.
  jmethodID constructor = env->GetMethodID(stringClass.get(), "<init>", "([C)V");
  if (constructor == nullptr) return nullptr;
  jsize length = static_cast<jsize>(text.size());
  LocalRef<jcharArray> units(env, env->NewCharArray(length));
  if (!units) return nullptr;
  static_assert(sizeof(jchar) == sizeof(char16_t), "jchar is a UTF-16 unit");
  env->SetCharArrayRegion(units.get(), 0, length, reinterpret_cast<const jchar*>(text.data()));
  // SetCharArrayRegion reports a bad region only as a pending exception, so it is checked before
  // the array is handed to the constructor.
  if (exceptionPending(env)) return nullptr;
  return static_cast<jstring>(env->NewObject(stringClass.get(), constructor, units.get()));
}

jobjectArray newJavaStringArray(JNIEnv* env, const TextList& list) {
  LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
  if (!stringClass) return nullptr;
  LocalRef<jobjectArray> array(
      env, env->NewObjectArray(static_cast<jsize>(list.size()), stringClass.get(), nullptr));
  if (!array) return nullptr;
  for (size_t index = 0; index < list.size(); ++index) {
    // Each element's reference is deleted at the end of its iteration, so a long list never holds
    // more than a few local references at once.
    LocalRef<jstring> element(env, newJavaString(env, list[index]));
    if (!element) return nullptr;
    env->SetObjectArrayElement(array.get(), static_cast<jsize>(index), element.get());
    if (exceptionPending(env)) return nullptr;
  }
  // release hands the filled array to the caller; on any earlier return the LocalRef deletes the
  // half-filled array instead.
  return array.release();
}

jclass findClassByName(JNIEnv* env, TextView internalName) {
  LocalRef<jstring> nameString(env, newJavaString(env, internalName));
  if (!nameString) return nullptr;
  bool charactersRead = false;
  return findClassByName(env, nameString.get(), charactersRead);
}

jclass findClassByName(JNIEnv* env, jstring internalName, bool& charactersRead) {
  const char* name = env->GetStringUTFChars(internalName, nullptr);
  charactersRead = name != nullptr;
  if (name == nullptr) return nullptr;
  // FindClass takes the internal name ('/' separators) in modified UTF-8.
  jclass found = env->FindClass(name);
  // Released right after FindClass, whatever it returned, so the characters never outlive this
  // call.
  env->ReleaseStringUTFChars(internalName, name);
  return found;
}

void callSystemExit(JNIEnv* env) {
  LocalRef<jclass> systemClass(env, env->FindClass("java/lang/System"));
  if (!systemClass) return;
  jmethodID exitMethod = env->GetStaticMethodID(systemClass.get(), "exit", "(I)V");
  if (exitMethod == nullptr) return;
  env->CallStaticVoidMethod(systemClass.get(), exitMethod, static_cast<jint>(-1));
  if (exceptionPending(env)) env->ExceptionDescribe();
}

bool exceptionPending(JNIEnv* env) {
  // ExceptionOccurred and DeleteLocalRef are both allowed while an exception is pending.
  jthrowable pending = env->ExceptionOccurred();
  // The reference ExceptionOccurred returns is deleted at once, so checks made inside loops add
  // none to the frame.
  if (pending == nullptr) return false;
  env->DeleteLocalRef(pending);
  return true;
}

}  // namespace koru
