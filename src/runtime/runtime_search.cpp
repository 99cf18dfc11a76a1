#include "runtime/runtime_search.h"

#include "platform/error_line.h"
#include "platform/platform.h"
#include "runtime/java_home.h"
#include "runtime/jre_not_found.h"
#include "runtime/modern_search.h"
#include "runtime/registry_search.h"
#include "runtime/runtime_release.h"
#include "settings/launcher_settings.h"
#include "settings/settings_paths.h"
#include "support/messages.h"
#include "support/paths.h"

namespace koru {

namespace {

// A library named by "JRE Path" or chosen by the user may be a 32-bit one, which only the
// paired product can host; without a paired product the launcher tries it itself.
void settleHandOver(const LaunchSettings& settings, ChosenRuntime& chosen) {
  chosen.handOverToPairedProduct =
      !settings.pairProduct.empty() && isX86Image(chosen.jvmLibraryPath);
}

void writeJrePath(TextView folder, const Text& settingsFile) {
  // An empty name would let the profile functions pick a file of their own.
  if (settingsFile.empty()) return;
  // A failed write costs only this: the next start asks again. This run uses the folder anyway.
  static_cast<void>(writeProfileString(kSectionRuntime, u"JRE Path", folder, settingsFile));
}

}  // namespace

Text findPrivateJavaHome() {
  Text executable;
  if (!modulePath(executable)) return Text();
  Text folder = folderWithSeparator(executable);
  if (isJavaHome(folder)) return folder;
  Text subfolder = folder + u"jre64\\";
  if (isJavaHome(subfolder)) return subfolder;
  return Text();
}

void storeChosenJrePath(const LaunchSettings& settings, TextView folder) {
  Text pairedFile;
  if (!pairedSettingsFilePath(settings, pairedFile)) return;
  if (isWindowsNt() && !settings.serviceMode) {
    writeJrePath(folder, ownPerUserSettingsFilePath(settings, true));
    writeJrePath(folder, pairedPerUserSettingsFilePath(settings));
  } else {
    writeJrePath(folder, pairedFile);
  }
}

bool locateJavaRuntime(const LaunchSettings& settings, ChosenRuntime& chosen) {
  chosen = ChosenRuntime();
  // Which VM a home offered does not matter to the search itself.
  bool server = false;
  // Takes the library `home` offers; the version is the search's own where it knows one.
  auto take = [&](TextView home, const JreVersion& version) {
    chosen.jvmLibraryPath = findJvmLibrary(home, settings.jvmType, server);
    if (chosen.jvmLibraryPath.empty()) return false;
    chosen.javaHome = Text(home);
    chosen.version = version == JreVersion() ? releaseVersion(home) : version;
    return true;
  };

  // "JRE Path" names the Java home itself; a relative one stays relative to the current folder.
  if (!settings.jrePath.empty() && take(withTrailingBackslash(settings.jrePath), JreVersion())) {
    settleHandOver(settings, chosen);
    return true;
  }

  // A runtime shipped beside the executable is always hosted in this process.
  Text privateHome = findPrivateJavaHome();
  if (!privateHome.empty() && take(privateHome, JreVersion())) return true;

  // The installed runtimes: the native registry view first, then, for a paired product, the
  // 32-bit view, whose runtime the paired product runs (the pass sets the hand-over mark).
  JavaHomeCandidate selected;
  if (searchRegistryRuntimes(settings, chosen, false, selected) ||
      searchRegistryRuntimes(settings, chosen, true, selected)) {
    if (take(selected.javaHome, selected.version)) return true;
  }

  // Only when those trees hold nothing acceptable: the runtimes that today's installers
  // register, then JAVA_HOME.
  if (searchModernRuntimes(settings, selected) && take(selected.javaHome, selected.version)) {
    chosen.handOverToPairedProduct = selected.handsOver;
    return true;
  }

  // Nothing found: the user may pick an installed runtime. Cancel ends the search without a
  // runtime and writes nothing. Where no dialog can appear (no desktop, a service) the user
  // still learns what is missing and where to get it, on the console.
  Text message = jreNotFoundMessage(settings.jvmType, settings.minimumVersion, settings.maximumVersion);
  Text address = downloadAddress(settings.downloadUrl);
  PickedRuntime picked;
  DialogAnswer answer = settings.serviceMode ? DialogAnswer::notShown
                                    : askForJavaRuntime(message, address, settings.jvmType, picked);
  if (answer == DialogAnswer::notShown) reportError(jreNotFoundLine(message, address));
  if (answer != DialogAnswer::confirmed) return false;
  // The hand-over test also clears a mark the 32-bit registry pass left for a runtime whose
  // home offered no library.
  chosen.jvmLibraryPath = picked.jvmLibraryPath;
  chosen.javaHome = picked.folder;
  chosen.version = releaseVersion(picked.folder);
  settleHandOver(settings, chosen);
  storeChosenJrePath(settings, picked.folder);
  return true;
}

}  // namespace koru
