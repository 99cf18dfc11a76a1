// The JVM of a run: the library's entry points, the VM and the Java main thread's env, and who
// hears of the JVM's milestones.
#pragma once

#include <jni.h>

#include <atomic>
#include <functional>

#include "jvm/startup_cache.h"

namespace koru {

class JvmExitListener;

/// JNI_CreateJavaVM and JNI_GetDefaultJavaVMInitArgs, as the JVM library exports them.
using CreateJavaVmFunction = jint(JNICALL*)(JavaVM** vm, void** env, void* arguments);
using DefaultInitArgsFunction = jint(JNICALL*)(void* arguments);

struct JvmSession {
  /// Hears the JVM's exit and abort hooks and its creation; null when nobody listens.
  JvmExitListener* exitListener = nullptr;
  /// Written by the Java main thread once the JVM exists and cleared when it is destroyed;
  /// read by the stop and hand-over threads.
  std::atomic<JavaVM*> javaVm{nullptr};
  JNIEnv* jniEnv = nullptr;
  CreateJavaVmFunction createJavaVmEntry = nullptr;
  DefaultInitArgsFunction defaultInitArgsEntry = nullptr;
  /// Called on the Java main thread once the main class exists, before main runs: from then on
  /// other threads may call into the JVM. Empty: nobody waits.
  std::function<void()> mainClassFound;
  /// The start-up cache of this run, finished once the JVM has ended.
  StartupCache startupCacheRun;
};

/// The session whose JVM the exit and abort hooks report to; set and cleared by its owner.
extern JvmSession* currentJvmSession;

}  // namespace koru
