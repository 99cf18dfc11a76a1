#include "jvm/jvm_host.h"

#include <atomic>
#include <vector>

#include "jvm/exception_text.h"
#include "jvm/jdk1_1_init_args.h"
#include "jvm/jni_util.h"
#include "jvm/jvm_exit_listener.h"
#include "jvm/jvm_text.h"
#include "jvm/redirect.h"
#include "platform/error_line.h"
#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "platform/splash_screen.h"
#include "support/messages.h"

namespace koru {

namespace {

// The session whose listener the JVM's hooks reach; set for a run by JvmHooksInstalled.
std::atomic<JvmSession*> hookedSession{nullptr};

// The reason line of a failed JNI_CreateJavaVM; empty for a result outside the known ones.
Text creationFailureReason(jint result) {
  switch (result) {
    case JNI_ERR: return loadMessage(kJniReasonUnknown);
    case JNI_EDETACHED: return loadMessage(kJniReasonDetached);
    case JNI_EVERSION: return loadMessage(kJniReasonVersion);
    case JNI_ENOMEM: return loadMessage(kJniReasonNoMemory);
    case JNI_EEXIST: return loadMessage(kJniReasonExists);
    case JNI_EINVAL: return loadMessage(kJniReasonInvalid);
    default: return Text();
  }
}

void redirectAfterCreation(JNIEnv* env, TextView path, StandardStream stream) {
  if (path.empty()) return;
  // A stream that cannot be redirected stays where it was; the JVM still starts.
  if (!redirectStandardStream(env, path, stream) && exceptionPending(env)) {
    env->ExceptionDescribe();
  }
}

// Finds the main class and calls main; false on every failure, after reporting it. The caller
// detaches the thread whatever this answers.
bool callMain(JvmRun run) {
  JNIEnv* env = run.session.jniEnv;
  LocalRef<jstring> nameString(env, newJavaString(env, run.settings.mainClassName));
  if (!nameString) {
    reportFormattedError(loadMessage(kMainClassLoadFailed), {run.settings.mainClassName});
    return false;
  }
  bool charactersRead = false;
  LocalRef<jclass> mainClass(env, findClassByName(env, nameString.get(), charactersRead));
  if (!mainClass) {
    env->ExceptionDescribe();
    // Without the name's characters there was no lookup, so no class to call missing.
    if (charactersRead) reportFormattedError(loadMessage(kMainClassNotFound), {run.settings.mainClassName});
    return false;
  }
  jmethodID mainMethod = env->GetStaticMethodID(mainClass.get(), "main", "([Ljava/lang/String;)V");
  if (mainMethod == nullptr) {
    // A JVM that answers with an exception (the NoSuchMethodError of a class without main, or
    // the failure of the class's static initializer) has said what went wrong itself.
    if (exceptionPending(env)) {
      env->ExceptionDescribe();
    } else {
      reportError(loadMessage(kMainMethodNotFound));
    }
    return false;
  }
  LocalRef<jobjectArray> arguments(env, newJavaStringArray(env, run.invocation.arguments));
  if (!arguments) {
    env->ExceptionDescribe();
    return false;
  }
  // From here on other threads may call into the JVM: the main class exists.
  if (run.session.mainClassFound) run.session.mainClassFound();

  trace({u"main class: ", run.settings.mainClassName});
  for (const Text& argument : run.invocation.arguments) trace({u"argument: ", argument});
  env->CallStaticVoidMethod(mainClass.get(), mainMethod, arguments.get());

  LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
  if (!thrown) {
    traceEnding(u"main returned");
    return true;
  }
  traceEnding(u"main ended with an uncaught exception");
  if (!run.settings.failureCheck) {
    // An uncaught exception alone does not fail the run: the JVM prints it when the thread
    // detaches, as it does for any thread that ends with one.
    noticeUncaughtException(thrown.get(), env);
  } else if (stopDecision(thrown.get(), env) == StopDecision::stop) {
    // The error line has shown the exception. The run ends now with -1, whatever threads
    // the program still runs.
    env->ExceptionClear();
    trace({u"Failure Check: ending the run with System.exit(-1)"});
    callSystemExit(env);
  }
  return true;
}

// Looks up an export of the JVM library and gives it the type it is declared with.
template <class Function>
bool jvmEntry(LoadedLibrary* library, const char* name, Function& entry, uint32_t& error) {
  LibraryFunction found = nullptr;
  if (!libraryEntry(library, name, found, error)) return false;
  entry = reinterpret_cast<Function>(found);
  return true;
}

}  // namespace

bool loadJvmLibrary(const ChosenRuntime& runtime, JvmSession& session) {
  uint32_t error = 0;
  // The JVM library stays loaded for the life of the process.
  LoadedLibrary* library = nullptr;
  // The JVM finds its home from the path it was loaded by, read in the narrow code page.
  Text loadPath;
  if (!reportablePathForJvm(runtime.jvmLibraryPath, loadPath)) return false;
  if (!loadLibrary(loadPath, library, error)) {
    reportFormattedError(loadMessage(kJvmLibraryLoadFailed), {runtime.jvmLibraryPath, error});
    return false;
  }
  if (!jvmEntry(library, "JNI_CreateJavaVM", session.createJavaVmEntry, error) ||
      !jvmEntry(library, "JNI_GetDefaultJavaVMInitArgs", session.defaultInitArgsEntry, error)) {
    reportFormattedError(loadMessage(kWindowsException), {loadMessage(kCreateJavaVmMissing), error});
    return false;
  }
  trace({u"JVM library loaded: ", runtime.jvmLibraryPath});
  return true;
}

uint64_t defaultJavaStackSize(const JvmSession& session) {
  if (session.defaultInitArgsEntry == nullptr) return 0;
  JDK1_1InitArgs arguments{};
  arguments.version = JNI_VERSION_1_1;
  // Only the stack size is of interest; the answer says nothing about it.
  session.defaultInitArgsEntry(&arguments);
  return arguments.javaStackSize > 0 ? static_cast<uint64_t>(arguments.javaStackSize) : 0;
}

uint32_t runJavaMainThread(JvmRun run) {
  uint64_t& stackSize = run.invocation.threadStackSize;
  if (stackSize == 0) stackSize = defaultJavaStackSize(run.session);
  trace({u"Java main thread stack size: ", stackSize});
  uint32_t exitCode = 1;
  // The thread ends before this returns, so it may use `run` where it lies.
  if (!runThreadAndWait(stackSize, javaMainThreadProc, &run, exitCode)) {
    return javaMainThreadProc(&run);
  }
  return exitCode;
}

uint32_t javaMainThreadProc(void* run) {
  if (run == nullptr) return 1;
  JvmRun& javaRun = *static_cast<JvmRun*>(run);
  if (!createJvm(javaRun)) return 1;
  return invokeMain(javaRun) ? 0 : 1;
}

bool createJvm(JvmRun run) {
  JvmSession& session = run.session;
  char abortName[] = "abort";
  char exitName[] = "exit";
  // The option strings stay owned by jvmOptions; only the array is built here.
  std::vector<JavaVMOption> options;
  options.reserve(run.invocation.jvmOptions.size() + 2);
  for (NarrowText& option : run.invocation.jvmOptions) options.push_back({option.data(), nullptr});
  options.push_back({abortName, reinterpret_cast<void*>(&jvmAbortHook)});
  options.push_back({exitName, reinterpret_cast<void*>(&jvmExitHook)});
  for (const JavaVMOption& option : options) {
    trace({u"JVM option: ", option.optionString, option.extraInfo != nullptr ? u" (hook)" : u""});
  }

  JavaVMInitArgs arguments{};
  arguments.version = JNI_VERSION_1_2;
  arguments.nOptions = static_cast<jint>(options.size());
  arguments.options = options.data();
  arguments.ignoreUnrecognized = JNI_FALSE;

  JavaVM* vm = nullptr;
  void* env = nullptr;
  jint result = session.createJavaVmEntry(&vm, &env, &arguments);
  trace({u"JNI_CreateJavaVM answered ", result});
  if (result != JNI_OK) {
    reportFormattedError(loadMessage(kJniExceptionReason),
                         {loadMessage(kCreateJvmFailed), creationFailureReason(result)});
    return false;
  }
  session.jniEnv = static_cast<JNIEnv*>(env);
  // A service stop request may be waiting on another thread for the JVM to exist.
  session.javaVm.publish(vm);
  if (session.exitListener != nullptr) session.exitListener->onJvmCreated();

  redirectAfterCreation(session.jniEnv, run.invocation.outputFile, StandardStream::output);
  redirectAfterCreation(session.jniEnv, run.invocation.errorFile, StandardStream::error);
  return true;
}

bool invokeMain(JvmRun run) {
  JvmSession& session = run.session;
  bool called = callMain(run);
  // A program whose main has returned shows what it will show by itself.
  closeSplashScreen();
  if (run.settings.vmProvider.acceptsIbm()) {
    // IBM runtimes must not see the Java main thread detach. Instead this thread ends the JVM
    // itself: DestroyJavaVM on an attached thread waits until the program's other non-daemon
    // threads have ended, as the teardown's call would, so the run ends when the program does
    // rather than never. An exception that main left is printed first, as a detach would print
    // it; the JVM's own end would drop it silently. The teardown then finds no JVM to destroy.
    if (exceptionPending(session.jniEnv)) session.jniEnv->ExceptionDescribe();
    session.jniEnv = nullptr;
    session.javaVm.destroy();
    return called;
  }
  // Detach on every path, failures included: a thread that ends while still attached keeps
  // DestroyJavaVM waiting for it forever.
  bool detached = session.javaVm.get()->DetachCurrentThread() == JNI_OK;
  session.jniEnv = nullptr;
  return called && detached;
}

JvmHooksInstalled::JvmHooksInstalled(JvmSession& session) : previous_(hookedSession.exchange(&session)) {}

JvmHooksInstalled::~JvmHooksInstalled() { hookedSession.store(previous_); }

void JNICALL jvmExitHook(jint code) {
  closeSplashScreen();
  launchTrace().end(code, u"System.exit");
  JvmSession* session = hookedSession.load();
  // The JVM has written its archives; the process ends when the hook returns.
  if (session != nullptr) finishStartupCache(session->startupCacheRun);
  if (session != nullptr && session->exitListener != nullptr) session->exitListener->onJvmExit(code);
}

void JNICALL jvmAbortHook() {
  trace({u"end: the JVM aborted"});
  JvmSession* session = hookedSession.load();
  if (session != nullptr && session->exitListener != nullptr) session->exitListener->onJvmAbort();
}

}  // namespace koru
