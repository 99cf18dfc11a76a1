// The runtimes the search comes upon, each with what was learned about it, and the one place
// that decides which of them is taken: the version limits, the library, its architecture, the
// ranking and "Preferred versions".
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/platform.h"
#include "settings/jre_version.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// Where a runtime was found, in the order the search looks.
enum class RuntimeSource {
  jrePath,            // "JRE Path"
  privateFolder,      // the executable's folder or its "jre64\"
  registry,           // a tree of the Java 8 era (kRegistryTrees)
  installerRegistry,  // a tree of today's installers (kModernTrees)
  javaHomeVariable,   // JAVA_HOME
  dialog,             // the folder picked in the runtime-not-found dialog
};

/// Why a runtime was not taken; `none` for the one taken.
enum class Refusal {
  none,
  outsideLimits,      // its version is outside "Minimum Version" and "Maximum Version"
  missingLibrary,     // its home holds no JVM library usable with "JVM Type"
  wrongArchitecture,  // its library cannot be hosted here nor by the paired product
  rankedLower,        // acceptable, but another one of its pass was taken
};

/// One runtime the search came upon.
struct RuntimeCandidate {
  RuntimeSource source = RuntimeSource::jrePath;
  /// Where it was found: the registry key's path (below `root`, in the view `in32BitView`
  /// names), the text of "JRE Path" or JAVA_HOME, or the private folder.
  Text location;
  RegistryRoot root = RegistryRoot::localMachine;
  bool in32BitView = false;
  Text javaHome;  // ends with a backslash
  /// From the key's name or the home's "release" file, as the source knows it; 0.0.0.0 when
  /// the source tells none.
  JreVersion version;
  bool isJdk = false;
  bool isFavoured = false;  // its kind and vendor are the favoured ones
  /// The library "JVM Type" asks for; empty when the home holds none.
  Text jvmLibraryPath;
  /// The ranking mark: the library the source's probe found is the server VM.
  bool isServerVm = false;
  /// The library's PE machine; 0 when it could not be read.
  uint16_t machine = 0;
  bool handsOver = false;  // the paired product runs it; set by chooseCandidate
  Refusal refusal = Refusal::none;
};

using CandidateList = std::vector<RuntimeCandidate>;

/// Told of every candidate, in search order, once its fate is known.
using CandidateObserver = std::function<void(const RuntimeCandidate&)>;

/// Whether "Minimum Version" <= version <= "Maximum Version"; an all-zero maximum (absent or
/// empty) is no maximum.
bool isWithinLimits(const LaunchSettings& settings, const JreVersion& version);

/// Orders the list, highest rank first, keeping discovery order among equals: favoured first
/// (only when both kinds are searched), server first (only with favor_server), then the higher
/// version.
void rankCandidates(const LaunchSettings& settings, CandidateList& list);

/// Decides each candidate of one pass of the search (the candidates it found in discovery
/// order): sets its hand-over mark and why it is refused, ranks the acceptable ones and takes
/// the first that the first satisfiable entry of "Preferred versions" asks for, else the
/// top-ranked. Answers the one taken, or null; the list keeps its order.
const RuntimeCandidate* chooseCandidate(const LaunchSettings& settings, CandidateList& pass);

}  // namespace koru
