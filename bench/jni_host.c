/* jni_host.exe: the least a program does to run a Java main through JNI, the yardstick of the
 * start-up benchmark (bench/startup.py). It loads the JVM library by its path, creates the JVM
 * with the given options and the "exit" and "abort" hooks, calls the main class's static
 * main(String[]) with no arguments on its own thread, and destroys the JVM.
 *
 * Usage: jni_host.exe JVM-LIBRARY MAIN-CLASS [OPTION...]
 * Exit status: 0 when main returned, 1 when main threw or a step failed, 2 for a wrong command
 * line; System.exit(n) ends the process with n through the exit hook. */
#include "support/win/windows.h"

#include <jni.h>

typedef jint(JNICALL *CreateJavaVmFunction)(JavaVM **, void **, void *);

static void JNICALL exitHook(jint code) { ExitProcess((UINT)code); }

static void JNICALL abortHook(void) { ExitProcess(3); }

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == NULL) return 1;
  CreateJavaVmFunction create = (CreateJavaVmFunction)(void (*)(void))GetProcAddress(library, "JNI_CreateJavaVM");
  if (create == NULL) return 1;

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
  JavaVMInitArgs arguments;
  arguments.version = JNI_VERSION_1_2;
  arguments.nOptions = count + 2;
  arguments.options = options;
  arguments.ignoreUnrecognized = JNI_FALSE;

  JavaVM *vm;
  JNIEnv *env;
  if (create(&vm, (void **)&env, &arguments) != JNI_OK) return 1;
  int status = 1;
  jclass mainClass = (*env)->FindClass(env, argv[2]);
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
