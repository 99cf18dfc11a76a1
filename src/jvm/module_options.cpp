#include "jvm/module_options.h"

#include "platform/error_line.h"
#include "platform/platform.h"
#include "support/messages.h"

namespace koru {

namespace {

// JNI versions a JVM library accepts from the release that introduced each; releases between
// them accept the older one only.
struct JniVersionRow {
  jint jniVersion;
  int release;
};
constexpr JniVersionRow kJniVersions[] = {
    {0x00180000, 24}, {0x00150000, 21}, {0x00130000, 19}, {0x000a0000, 10}, {0x00090000, 9},
};
// Every library that hosts a JVM accepts JNI 1.2; the oldest release the launcher tells apart.
constexpr int kOldestRelease = 8;

TextList nonEmptyPieces(TextView text, TextView separator) {
  TextList pieces;
  for (Text& piece : splitAtSeparator(text, separator)) {
    if (!piece.empty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// One option per module/package piece, opened or exported to the class path's code unless the
// piece names its targets itself.
void appendPackageOptions(TextView option, TextView pieces, JvmOptionList& options) {
  for (const Text& piece : nonEmptyPieces(pieces, u" ")) {
    Text text = Text(option) + piece;
    if (piece.find(u'=') == Text::npos) text += u"=ALL-UNNAMED";
    options.push_back(toNarrow(text));
  }
}

void appendNativeAccessOption(TextView modules, JvmOptionList& options) {
  Text list;
  for (const Text& blankPiece : nonEmptyPieces(modules, u" ")) {
    for (const Text& module : nonEmptyPieces(blankPiece, u",")) {
      if (!list.empty()) list += u',';
      list += module;
    }
  }
  if (!list.empty()) options.push_back(toNarrow(u"--enable-native-access=" + list));
}

bool accepts(int release, int needed) { return release == 0 || release >= needed; }

}  // namespace

bool ModuleSettings::empty() const {
  return mainModule.empty() && modulePath.empty() && addOpens.empty() && addExports.empty() &&
         enableNativeAccess.empty();
}

int runtimeFeatureRelease(const ChosenRuntime& runtime, const JvmSession& session) {
  if (int32_t release = featureRelease(runtime.version); release > 0) return release;
  if (session.defaultInitArgsEntry == nullptr) return 0;
  for (const JniVersionRow& row : kJniVersions) {
    JavaVMInitArgs arguments{};
    arguments.version = row.jniVersion;
    if (session.defaultInitArgsEntry(&arguments) == JNI_OK) return row.release;
  }
  return kOldestRelease;
}

void appendModuleOptions(const ModuleSettings& settings, int release, JvmOptionList& options) {
  if (accepts(release, kModulesRelease)) {
    Text path = settings.modulePath;
    while (!path.empty() && path.back() == u';') path.pop_back();
    if (!path.empty()) options.push_back(toNarrow(u"--module-path=" + path));
    // The module becomes the root of the boot layer, as `java --module` makes it; the main
    // class is then found through the application class loader like any other.
    if (!settings.mainModule.empty()) options.push_back(toNarrow(u"-Djdk.module.main=" + settings.mainModule));
    appendPackageOptions(u"--add-opens=", settings.addOpens, options);
    appendPackageOptions(u"--add-exports=", settings.addExports, options);
  }
  if (accepts(release, kNativeAccessRelease)) appendNativeAccessOption(settings.enableNativeAccess, options);
}

bool runtimeRunsMainModule(const LaunchSettings& settings, const ChosenRuntime& runtime,
                           const JvmSession& session) {
  if (settings.mainModule.empty()) return true;
  if (accepts(runtimeFeatureRelease(runtime, session), kModulesRelease)) return true;
  reportFormattedError(loadMessage(kMainModuleNeedsJava9), {settings.mainModule});
  return false;
}

}  // namespace koru
