#include "runtime/runtime_search.h"

#include "platform/error_line.h"
#include "platform/platform.h"
#include "runtime/java_home.h"
#include "runtime/jre_not_found.h"
#include "runtime/modern_search.h"
#include "runtime/registry_search.h"
#include "runtime/runtime_candidate.h"
#include "runtime/runtime_release.h"
#include "settings/launcher_settings.h"
#include "settings/settings_paths.h"
#include "support/messages.h"
#include "support/paths.h"

namespace koru {

namespace {

void writeJrePath(TextView folder, const Text& settingsFile) {
  // An empty name would let the profile functions pick a file of their own.
  if (settingsFile.empty()) return;
  // A failed write costs only this: the next start asks again. This run uses the folder anyway.
  static_cast<void>(writeProfileString(kSectionRuntime, u"JRE Path", folder, settingsFile));
}

// A Java home the settings, the executable's folder or the user name; its version is the one
// its release file tells.
RuntimeCandidate namedRuntime(const LaunchSettings& settings, RuntimeSource source,
                              TextView location, Text home) {
  RuntimeCandidate candidate;
  candidate.source = source;
  candidate.location = Text(location);
  candidate.version = releaseVersion(home);
  candidate.javaHome = std::move(home);
  probeJavaHome(settings.jvmType, candidate);
  return candidate;
}

void take(const RuntimeCandidate& candidate, ChosenRuntime& chosen) {
  chosen.jvmLibraryPath = candidate.jvmLibraryPath;
  chosen.javaHome = candidate.javaHome;
  // A registry key whose name holds no version leaves it to the release file.
  chosen.version =
      candidate.version == JreVersion() ? releaseVersion(candidate.javaHome) : candidate.version;
  chosen.handOverToPairedProduct = candidate.handsOver;
}

// The passes of the search, each decided as a whole and told to the observer as it is
// decided; the runtime a pass takes fills `chosen`.
class SearchPasses {
 public:
  SearchPasses(const LaunchSettings& settings, const CandidateObserver& observer,
               ChosenRuntime& chosen)
      : settings_(settings), observer_(observer), chosen_(chosen) {}

  bool decide(CandidateList pass) {
    pass_ = std::move(pass);
    const RuntimeCandidate* taken = chooseCandidate(settings_, pass_);
    if (observer_) {
      for (const RuntimeCandidate& candidate : pass_) observer_(candidate);
    }
    if (taken) take(*taken, chosen_);
    return taken != nullptr;
  }

  // A library the settings or the executable's folder name that no process can host ends the
  // search: another runtime would not be what the application ships or asks for.
  bool reportsWrongArchitecture() const {
    if (pass_.empty() || pass_.front().refusal != Refusal::wrongArchitecture) return false;
    const RuntimeCandidate& refused = pass_.front();
    reportFormattedError(loadMessage(kJvmLibraryWrongArchitecture),
                         {refused.jvmLibraryPath, machineName(refused.machine)});
    return true;
  }

 private:
  const LaunchSettings& settings_;
  const CandidateObserver& observer_;
  ChosenRuntime& chosen_;
  CandidateList pass_;
};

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

bool locateJavaRuntime(const LaunchSettings& settings, ChosenRuntime& chosen,
                       const CandidateObserver& observer) {
  chosen = ChosenRuntime();
  SearchPasses search(settings, observer, chosen);
  bool paired = !settings.pairProduct.empty();

  // "JRE Path" names the Java home itself; a relative one stays relative to the current folder.
  if (!settings.jrePath.empty()) {
    Text home = withTrailingBackslash(settings.jrePath);
    if (search.decide({namedRuntime(settings, RuntimeSource::jrePath, settings.jrePath, home)})) {
      return true;
    }
    if (search.reportsWrongArchitecture()) return false;
  }

  Text privateHome = findPrivateJavaHome();
  if (!privateHome.empty()) {
    if (search.decide({namedRuntime(settings, RuntimeSource::privateFolder, privateHome,
                                    privateHome)})) {
      return true;
    }
    if (search.reportsWrongArchitecture()) return false;
  }

  // The installed runtimes: the native registry view first, then, for a paired product, the
  // 32-bit view, whose runtime the paired product runs. Only when those trees hold nothing
  // acceptable: the runtimes that today's installers register, in the same order, then
  // JAVA_HOME.
  if (search.decide(registryCandidates(settings, false)) ||
      (paired && search.decide(registryCandidates(settings, true)))) {
    return true;
  }
  if (searchesModernRuntimes(settings)) {
    RuntimeCandidate variable;
    if (search.decide(installerCandidates(settings, false)) ||
        (paired && search.decide(installerCandidates(settings, true))) ||
        (javaHomeCandidate(settings, variable) && search.decide({variable}))) {
      return true;
    }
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
  // The dialog offers only folders with a usable library; the pass holds that one.
  if (!search.decide(
          {namedRuntime(settings, RuntimeSource::dialog, picked.folder, picked.folder)})) {
    return false;
  }
  storeChosenJrePath(settings, picked.folder);
  return true;
}

}  // namespace koru
