#include "runtime/runtime_candidate.h"

#include <algorithm>

#include "runtime/java_home.h"

namespace koru {

namespace {

// The version limits concern installed runtimes; a runtime the settings or the user name is
// taken whatever its version.
bool limitsApply(RuntimeSource source) {
  return source == RuntimeSource::registry || source == RuntimeSource::installerRegistry ||
         source == RuntimeSource::javaHomeVariable;
}

// Whether the paired product runs the runtime rather than this process.
bool handsOver(const LaunchSettings& settings, const RuntimeCandidate& candidate) {
  bool x86 = candidate.machine == kMachineX86;
  switch (candidate.source) {
    // A 32-bit library the settings or the user name goes to the paired product; without one
    // the launcher tries it itself.
    case RuntimeSource::jrePath:
    case RuntimeSource::dialog:
      return x86 && !settings.pairProduct.empty();
    // A runtime shipped beside the executable is always hosted in this process.
    case RuntimeSource::privateFolder:
      return false;
    // The Java 8 era's trees go by the view they are found in.
    case RuntimeSource::registry:
      return candidate.in32BitView;
    // Today's installers: the 32-bit view, and a 32-bit library found anywhere.
    case RuntimeSource::installerRegistry:
    case RuntimeSource::javaHomeVariable:
      return candidate.in32BitView || x86;
  }
  return false;
}

Refusal refusalOf(const LaunchSettings& settings, const RuntimeCandidate& candidate) {
  if (limitsApply(candidate.source) && !isWithinLimits(settings, candidate.version)) {
    return Refusal::outsideLimits;
  }
  if (candidate.jvmLibraryPath.empty()) return Refusal::missingLibrary;
  if (!isLoadableMachine(candidate.machine)) return Refusal::wrongArchitecture;
  // Only a paired product can host a 32-bit runtime.
  if (candidate.handsOver && settings.pairProduct.empty()) return Refusal::wrongArchitecture;
  return Refusal::none;
}

// Whether `a` ranks strictly higher than `b`.
bool ranksHigher(const LaunchSettings& settings, const RuntimeCandidate& a,
                 const RuntimeCandidate& b) {
  if (settings.jvmSource.searchBothKinds && a.isFavoured != b.isFavoured) return a.isFavoured;
  if (settings.jvmType == kJvmFavorServer && a.isServerVm != b.isServerVm) return a.isServerVm;
  return compareVersions(a.version, b.version) > 0;
}

// The first of the ranked, non-empty list that the first satisfiable entry of "Preferred
// versions" asks for, else the first.
RuntimeCandidate* selectPreferred(const LaunchSettings& settings,
                                  const std::vector<RuntimeCandidate*>& ranked) {
  for (const Text& entry : settings.preferredVersions) {
    JreVersion preferred;
    parseVersion(entry, 0, preferred);
    for (RuntimeCandidate* candidate : ranked) {
      if (matchesPreferred(candidate->version, preferred)) return candidate;
    }
  }
  return ranked.front();
}

}  // namespace

// An absent or empty "Maximum Version" reads as 0.0.0.0; like the runtime-not-found message,
// the filter takes it as no maximum rather than as a limit no installed runtime can meet.
bool isWithinLimits(const LaunchSettings& settings, const JreVersion& version) {
  if (compareVersions(version, settings.minimumVersion) < 0) return false;
  if (settings.maximumVersion == JreVersion::all(0)) return true;
  return compareVersions(version, settings.maximumVersion) <= 0;
}

void rankCandidates(const LaunchSettings& settings, CandidateList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [&settings](const RuntimeCandidate& a, const RuntimeCandidate& b) {
                     return ranksHigher(settings, a, b);
                   });
}

const RuntimeCandidate* chooseCandidate(const LaunchSettings& settings, CandidateList& pass) {
  std::vector<RuntimeCandidate*> ranked;
  for (RuntimeCandidate& candidate : pass) {
    candidate.handsOver = handsOver(settings, candidate);
    candidate.refusal = refusalOf(settings, candidate);
    if (candidate.refusal == Refusal::none) ranked.push_back(&candidate);
  }
  if (ranked.empty()) return nullptr;
  std::stable_sort(ranked.begin(), ranked.end(),
                   [&settings](const RuntimeCandidate* a, const RuntimeCandidate* b) {
                     return ranksHigher(settings, *a, *b);
                   });
  RuntimeCandidate* taken = selectPreferred(settings, ranked);
  for (RuntimeCandidate* candidate : ranked) {
    if (candidate != taken) candidate->refusal = Refusal::rankedLower;
  }
  return taken;
}

}  // namespace koru
