// The JVM of a run: the library's entry points, the VM and the Java main thread's env, and who
// hears of the JVM's milestones.
#pragma once

#include <jni.h>

#include <functional>

#include "support/lock.h"

#include "jvm/startup_cache.h"

namespace koru {

class JvmExitListener;

/// JNI_CreateJavaVM and JNI_GetDefaultJavaVMInitArgs, as the JVM library exports them.
using CreateJavaVmFunction = jint(JNICALL*)(JavaVM** vm, void** env, void* arguments);
using DefaultInitArgsFunction = jint(JNICALL*)(void* arguments);

/// The JVM as every thread of the process reaches it. The Java main thread publishes it once
/// created; other threads (a service's stop threads, the single-instance hand-over threads)
/// borrow it through runAttached; destroy, called once by its owner (the teardown, or the Java
/// main thread for IBM runtimes), ends it. The lock guards the pointer and orders every attach
/// against the end: a borrower attaches while the JVM is there, or finds it gone and does
/// nothing, never a JVM that has been destroyed.
class SharedJvm {
 public:
  /// Called by the Java main thread once JNI_CreateJavaVM has answered.
  void publish(JavaVM* vm);

  /// The JVM, for the thread that created it and for the tests; null before it exists and after
  /// destroy. Other threads go through runAttached.
  JavaVM* get() const;

  /// Runs `work` on the calling thread attached to the JVM, describes an exception it leaves,
  /// and detaches again unless `stayAttached` (IBM runtimes). False, without calling `work`,
  /// when there is no JVM (not yet created, or destroyed) or the thread cannot be attached.
  /// While the JVM's destruction waits for the program's non-daemon threads, a borrower is
  /// still let in: attached, it counts among those threads, so the JVM waits for it too.
  bool runAttached(bool stayAttached, const std::function<void(JNIEnv* env)>& work);

  /// DestroyJavaVM, which returns once the program's last non-daemon thread has ended; from
  /// then on no thread attaches. Does nothing without a JVM or when it has been destroyed.
  void destroy();

 private:
  mutable Lock lock_;
  JavaVM* vm_ = nullptr;  // guarded by lock_
  bool destroying_ = false;  // guarded by lock_; set by the one thread that destroys
};

struct JvmSession {
  /// Hears the JVM's exit and abort hooks and its creation; null when nobody listens.
  JvmExitListener* exitListener = nullptr;
  /// Published by the Java main thread; borrowed by the stop and hand-over threads.
  SharedJvm javaVm;
  JNIEnv* jniEnv = nullptr;
  CreateJavaVmFunction createJavaVmEntry = nullptr;
  DefaultInitArgsFunction defaultInitArgsEntry = nullptr;
  /// Called on the Java main thread once the main class exists, before main runs: from then on
  /// other threads may call into the JVM. Empty: nobody waits.
  std::function<void()> mainClassFound;
  /// The start-up cache of this run, finished once the JVM has ended.
  StartupCache startupCacheRun;
};

/// Makes `session` the one whose listener the JVM's exit and abort hooks reach, for as long as
/// this object lives: a run installs it before the JVM is created and removes it after. The
/// hooks may come on any thread of the JVM; they find the session or nothing.
class JvmHooksInstalled {
 public:
  explicit JvmHooksInstalled(JvmSession& session);
  ~JvmHooksInstalled();
  JvmHooksInstalled(const JvmHooksInstalled&) = delete;
  JvmHooksInstalled& operator=(const JvmHooksInstalled&) = delete;

 private:
  JvmSession* previous_;
};

}  // namespace koru
