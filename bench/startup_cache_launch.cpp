// The launcher of the start-up cache benchmark (bench/startup_cache.py): runs a Java program
// natively through koru's own portable core, as koru.exe runs one, with the start-up cache on or
// off.
//
//   koru_cache_bench JAVA_HOME VERSION EXE on|off MAIN-CLASS [ARGUMENT...]
//
// EXE stands for the launcher's own executable and is the whole class path, as in a packed
// executable. Exit status: the run's, as koru.exe gives it.
#include <cstdio>
#include <string>

#include "jvm/jvm_host.h"
#include "jvm/startup_cache.h"
#include "launcher/java_launcher.h"
#include "platform/native_seam.h"
#include "settings/jre_version.h"

int main(int argc, char** argv) {
  using namespace koru;
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s JAVA_HOME VERSION EXE on|off MAIN-CLASS [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  uint32_t status = kExitFailure;
  {
    JavaLauncher launcher;
    // As in koru.exe, a System.exit finishes the cache from the exit hook.
    JvmHooksInstalled hooks(launcher.session);
    // Paths in the launcher's backslash form, which the native seam maps back.
    launcher.runtime.javaHome = replaced(fromUtf8(argv[1]), u'/', u'\\') + u"\\";
    launcher.runtime.jvmLibraryPath = launcher.runtime.javaHome + u"lib\\server\\libjvm.so";
    if (!parseVersion(fromUtf8(argv[2]), 0, launcher.runtime.version)) return 2;
    seam::setModulePath(replaced(fromUtf8(argv[3]), u'/', u'\\'));
    launcher.settings.startupCache = std::string(argv[4]) == "on";
    launcher.settings.mainClassName = replaced(fromUtf8(argv[5]), u'.', u'/');
    for (int i = 6; i < argc; ++i) launcher.invocation.arguments.push_back(fromUtf8(argv[i]));
    launcher.invocation.jvmOptions.push_back(std::string("-Djava.class.path=") + argv[3]);
    prepareStartupCache(launcher.settings, launcher.runtime, launcher.invocation, launcher.session.startupCacheRun);
    if (loadJvmLibrary(launcher.runtime, launcher.session)) {
      status = runJavaMainThread(launcher.jvmRun()) == 0 ? 0 : kExitFailure;
    }
  }
  return static_cast<int>(status);
}
