// An INI file of any content beside the executable, read by every settings reader of a start:
// the main settings, the single-instance switch and the JVM options.
#include <fstream>

#include "fuzz_input.h"
#include "jvm/jvm_options.h"
#include "launcher/java_launcher.h"
#include "platform/native_seam.h"
#include "settings/launcher_settings.h"

using namespace koru;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzz::ScratchFolder& folder = fuzz::scratchFolder();
  seam::setModulePath(folder.path + u"\\App.exe");
  setenv("APPDATA", folder.native.c_str(), 1);
  setenv("KORU_FUZZ_BLANKS", "  ", 1);
  std::ofstream(folder.native + "/app.jar") << "x";
  fuzz::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ScratchFolder& folder = fuzz::scratchFolder();
  std::ofstream(folder.native + "/App.ini", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  JavaLauncher launcher;
  if (readLauncherSettings(launcher.settings)) {
    KORU_FUZZ_CHECK(!launcher.settings.mainClassName.empty());
    KORU_FUZZ_CHECK(launcher.settings.mainClassName.find(u'.') == Text::npos);
  }
  launcher.instance.setUp(launcher.settings, launcher.session.javaVm, launcher.invocation.arguments);
  if (assembleJvmOptions(launcher.settings, launcher.runtime, launcher.session, launcher.invocation)) {
    // A main class in a module may run without a class path.
    if (launcher.settings.mainModule.empty()) {
      KORU_FUZZ_CHECK(!launcher.invocation.jvmOptions.empty());
      KORU_FUZZ_CHECK(launcher.invocation.jvmOptions[0].view().rfind("-Djava.class.path=", 0) == 0);
      KORU_FUZZ_CHECK(launcher.invocation.jvmOptions[0].size() > 18);
    }
    // No option is empty or blank: the JVM would refuse to start.
    for (const NarrowText& option : launcher.invocation.jvmOptions) {
      KORU_FUZZ_CHECK(option.view().find_first_not_of(' ') != std::string_view::npos);
    }
    for (const Text& argument : launcher.invocation.arguments) KORU_FUZZ_CHECK(!argument.empty());
  } else {
    KORU_FUZZ_CHECK(launcher.invocation.jvmOptions.empty());
  }
  return 0;
}
