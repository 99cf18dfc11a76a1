#include "runtime/runtime_candidate.h"

#include <algorithm>

#include "platform/launch_trace.h"
#include "runtime/java_home.h"
#include "support/paths.h"

namespace koru {

namespace {

const char16_t* sourceName(RuntimeSource source) {
  switch (source) {
    case RuntimeSource::jrePath: return u"JRE Path";
    case RuntimeSource::privateFolder: return u"private folder";
    case RuntimeSource::registry: return u"registry";
    case RuntimeSource::installerRegistry: return u"installer registry";
    case RuntimeSource::javaHomeVariable: return u"JAVA_HOME";
    case RuntimeSource::dialog: return u"runtime-not-found dialog";
  }
  return u"";
}

const char16_t* refusalName(Refusal refusal) {
  switch (refusal) {
    case Refusal::none: return u"taken";
    case Refusal::outsideLimits: return u"skipped: outside the version limits";
    case Refusal::missingLibrary: return u"skipped: no JVM library for the JVM type";
    case Refusal::wrongArchitecture: return u"skipped: wrong architecture";
    case Refusal::rankedLower: return u"skipped: ranked lower";
  }
  return u"";
}

// A registry key as regedit names it, with the view it was read in.
Text whereFound(const RuntimeCandidate& candidate) {
  bool registry = candidate.source == RuntimeSource::registry ||
                  candidate.source == RuntimeSource::installerRegistry;
  if (!registry) return candidate.location;
  Text where = candidate.root == RegistryRoot::currentUser ? u"HKEY_CURRENT_USER\\" : u"HKEY_LOCAL_MACHINE\\";
  where += candidate.location;
  where += candidate.in32BitView ? u" (32-bit view)" : u" (64-bit view)";
  return where;
}

// The VM (the folder the library lies in: server, client, classic...), the library and its
// architecture.
Text libraryText(const RuntimeCandidate& candidate) {
  if (candidate.jvmLibraryPath.empty()) return u"no JVM library";
  Text text = u"VM " + afterLastBackslash(folderWithoutSeparator(candidate.jvmLibraryPath));
  text += u", library " + candidate.jvmLibraryPath + u", ";
  text += candidate.machine == 0 ? Text(u"architecture unknown") : machineName(candidate.machine);
  return text;
}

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

void traceRuntimeCandidate(const RuntimeCandidate& candidate) {
  trace({u"runtime candidate (", sourceName(candidate.source), u" ", whereFound(candidate), u"): home ",
         candidate.javaHome, u", version ", formatVersion(candidate.version), candidate.isJdk ? u", JDK, " : u", JRE, ",
         libraryText(candidate), candidate.handsOver ? u" (for the paired product)" : u"", u": ", refusalName(candidate.refusal)});
}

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
