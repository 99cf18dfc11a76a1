// The JDK 1.1 initialization arguments. Current JNI headers no longer declare them, but every
// JVM still fills javaStackSize in them when JNI_GetDefaultJavaVMInitArgs is asked for version
// 1.1 defaults: the launcher reads the default stack size from there.
#pragma once

#include <jni.h>

#include <cstdarg>

namespace koru {

struct JDK1_1InitArgs {
  jint version;
  char** properties;
  jint checkSource;
  jint nativeStackSize;
  jint javaStackSize;
  jint minHeapSize;
  jint maxHeapSize;
  jint verifyMode;
  char* classpath;
  jint(JNICALL* vfprintf)(void* stream, const char* format, va_list arguments);
  void(JNICALL* exit)(jint code);
  void(JNICALL* abort)();
  jint enableClassGC;
  jint enableVerboseGC;
  jint disableAsyncGC;
  jint verbose;
  jboolean debugging;
  jint debugPort;
};

}  // namespace koru
