#include "jvm/jvm_session.h"

#include "jvm/jni_util.h"

namespace koru {

void SharedJvm::publish(JavaVM* vm) {
  std::lock_guard<Lock> hold(lock_);
  vm_ = vm;
}

JavaVM* SharedJvm::get() const {
  std::lock_guard<Lock> hold(lock_);
  return vm_;
}

bool SharedJvm::runAttached(bool stayAttached, const std::function<void(JNIEnv* env)>& work) {
  JavaVM* vm = nullptr;
  JNIEnv* env = nullptr;
  {
    // Attached under the lock: destroy clears the pointer under it once DestroyJavaVM has
    // returned, so an attach comes before that or not at all.
    std::lock_guard<Lock> hold(lock_);
    vm = vm_;
    if (vm == nullptr || vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
      return false;
    }
  }
  work(env);
  if (exceptionPending(env)) env->ExceptionDescribe();
  if (!stayAttached) vm->DetachCurrentThread();
  return true;
}

void SharedJvm::destroy() {
  JavaVM* vm = nullptr;
  {
    std::lock_guard<Lock> hold(lock_);
    if (destroying_ || vm_ == nullptr) return;
    destroying_ = true;
    vm = vm_;
  }
  // Not under the lock: the JVM waits here for the program's threads, and a borrower that
  // attaches meanwhile is one of them.
  vm->DestroyJavaVM();
  std::lock_guard<Lock> hold(lock_);
  vm_ = nullptr;
}

}  // namespace koru
