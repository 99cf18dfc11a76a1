/* jni_host.exe: the least a program does to run a Java main through JNI, the yardstick of the
 * start-up benchmark (bench/startup.py). It loads the JVM library by its path, creates the JVM
 * with the given options and the "exit" and "abort" hooks, calls the main class's static
 * main(String[]) with no arguments, and destroys the JVM, all on the program's first thread.
 *
 * Built with JNI_HOST_MAIN_THREAD (jni_host_thread.exe) it does the same, except that the JVM is
 * created and main called on a thread of their own, started with the stack size the JVM library
 * gives as its default and waited for, as koru.exe must; that build also carries koru.exe's
 * process manifest.
 *
 * Usage: jni_host.exe JVM-LIBRARY MAIN-CLASS [OPTION...]
 * Exit status: 0 when main returned, 1 when main threw or a step failed, 2 for a wrong command
 * line; System.exit(n) ends the process with n through the exit hook. */
#include "support/win/windows.h"

#include <jni.h>

typedef jint(JNICALL *CreateJavaVmFunction)(JavaVM **, void **, void *);
typedef jint(JNICALL *DefaultInitArgsFunction)(void *);

static void JNICALL exitHook(jint code) { ExitProcess((UINT)code); }

static void JNICALL abortHook(void) { ExitProcess(3); }

struct JavaRun {
  CreateJavaVmFunction create;
  JavaVMInitArgs arguments;
  const char *mainClassName;
};

static DWORD WINAPI runJava(LPVOID parameter) {
  struct JavaRun *run = (struct JavaRun *)parameter;
  JavaVM *vm;
  JNIEnv *env;
  if (run->create(&vm, (void **)&env, &run->arguments) != JNI_OK) return 1;
  DWORD status = 1;
  jclass mainClass = (*env)->FindClass(env, run->mainClassName);
  jclass stringClass = (*env)->FindClass(env, "java/lang/String");
  if (mainClass != NULL && stringClass != NULL) {
    jmethodID mainMethod = (*env)->GetStaticMethodID(env, mainClass, "main", "([Ljava/lang/String;)V");
    jobjectArray noArguments = (*env)->NewObjectArray(env, 0, stringClass, NULL);
    if (mainMethod != NULL && noArguments != NULL) {
      (*env)->CallStaticVoidMethod(env, mainClass, mainMethod, noArguments);
      status = (*env)->ExceptionCheck(env) ? 1 : 0;
    }
  }
  (*env)->ExceptionClear(env);
  (*vm)->DestroyJavaVM(vm);
  return status;
}

#ifdef JNI_HOST_MAIN_THREAD
/* The start of the JDK 1.1 initialization arguments, which current headers no longer declare;
 * the JVM fills javaStackSize in them when asked for version 1.1 defaults. The tail is room for
 * the fields that follow. */
struct Jdk11InitArgs {
  jint version;
  char **properties;
  jint checkSource;
  jint nativeStackSize;
  jint javaStackSize;
  char rest[256];
};

/* The initial stack size the JVM library gives for a Java thread, 0 when it gives none. */
static SIZE_T defaultStackSize(HMODULE library) {
  DefaultInitArgsFunction defaults =
      (DefaultInitArgsFunction)(void (*)(void))GetProcAddress(library, "JNI_GetDefaultJavaVMInitArgs");
  struct Jdk11InitArgs arguments = {0};
  arguments.version = JNI_VERSION_1_1;
  if (defaults == NULL) return 0;
  defaults(&arguments);
  return arguments.javaStackSize > 0 ? (SIZE_T)arguments.javaStackSize : 0;
}

static int runOnOwnThread(HMODULE library, struct JavaRun *run) {
  HANDLE thread = CreateThread(NULL, defaultStackSize(library), runJava, run, 0, NULL);
  if (thread == NULL) return 1;
  WaitForSingleObject(thread, INFINITE);
  DWORD status = 1;
  GetExitCodeThread(thread, &status);
  CloseHandle(thread);
  return (int)status;
}
#endif

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == NULL) return 1;
  struct JavaRun run;
  run.create = (CreateJavaVmFunction)(void (*)(void))GetProcAddress(library, "JNI_CreateJavaVM");
  if (run.create == NULL) return 1;
  run.mainClassName = argv[2];

  int count = argc - 3;
  JavaVMOption options[64];
  if (count > 62) return 2;
  for (int i = 0; i < count; ++i) {
    options[i].optionString = argv[i + 3];
    options[i].extraInfo = NULL;
  }
  options[count].optionString = "abort";
  options[count].extraInfo = (void *)abortHook;
  options[count + 1].optionString = "exit";
  options[count + 1].extraInfo = (void *)exitHook;
  run.arguments.version = JNI_VERSION_1_2;
  run.arguments.nOptions = count + 2;
  run.arguments.options = options;
  run.arguments.ignoreUnrecognized = JNI_FALSE;

#ifdef JNI_HOST_MAIN_THREAD
  return runOnOwnThread(library, &run);
#else
  return (int)runJava(&run);
#endif
}
