#include "jvm/jvm_environment.h"
#include "jvm/jvm_host.h"
#include "jvm/jvm_options.h"
#include "jvm/module_options.h"
#include "jvm/startup_cache.h"
#include "launcher/java_launcher.h"
#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "platform/splash_screen.h"
#include "runtime/runtime_search.h"
#include "settings/launcher_settings.h"
#include "settings/settings_paths.h"

namespace koru {

bool JavaLauncher::prepare() {
  parseCommandLine();
  if (!readLauncherSettings(settings)) return false;
  if (!instance.setUp(settings, session.javaVm, invocation.arguments)) return false;
  // A second instance has handed its arguments over: it needs no runtime, and shows nothing.
  if (instance.active() && !instance.first()) return true;
  // From here on the launch goes on in this process: its splash shows while the runtime is
  // found and the JVM starts. A service has no one to show it to.
  if (!settings.serviceMode) startSplashScreen(settings.splashTimeLimit);
  if (settings.overrideWorkingDir) overrideWorkingDirectory();
  return locateJavaRuntime(settings, runtime,
                           tracing() ? CandidateObserver(traceRuntimeCandidate) : CandidateObserver());
}

void JavaLauncher::overrideWorkingDirectory() {
  Text path;
  if (!modulePath(path)) return;
  size_t at = path.rfind(u'\\');
  // A folder at the root of a drive is handed over as the bare drive name (C:). A folder that
  // cannot be entered leaves the current one as it is; the launch goes on.
  if (at != Text::npos && at >= 1) static_cast<void>(setCurrentFolder(path.substr(0, at)));
}

uint32_t JavaLauncher::run() {
  // Only a 32-bit runtime is handed over, to the companion that can host it.
  if (runtime.handOverToPairedProduct) return startPairedProduct();
  if (instance.active() && !instance.first()) return instance.waitForFirstInstance();
  if (tracing()) trace({u"runtime chosen: ", runtime.javaHome, u", version ", formatVersion(runtime.version)});
  if (!prepareEnvironment(settings, runtime, invocation)) return kExitFailure;
  if (!loadJvmLibrary(runtime, session)) return kExitFailure;
  if (!runtimeRunsMainModule(settings, runtime, session)) return kExitFailure;
  // A missing class path has been reported; the JVM is still created with the options
  // gathered so far, and a missing main class then ends the run. A path or parameter the JVM
  // could not read stops the run before the JVM exists.
  if (!assembleJvmOptions(settings, runtime, session, invocation) && invocation.textRefused) return kExitFailure;
  prepareStartupCache(settings, runtime, invocation, session.startupCacheRun);
  if (tracing() && !session.startupCacheRun.description.empty()) trace({session.startupCacheRun.description});
  // The hooks stay until the teardown has destroyed the JVM: a System.exit may come from any
  // of the program's threads until then.
  hooks_.emplace(session);
  // Once the main class exists, a waiting second instance may hand over its arguments.
  session.mainClassFound = [this] { instance.signalReady(); };
  return runJavaMainThread(jvmRun()) == 0 ? 0 : kExitFailure;
}

}  // namespace koru
