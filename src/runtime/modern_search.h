// The runtimes that Windows installers of today register: the JavaSoft trees of Java 9 and
// later, the Adoptium, Microsoft, Azul, BellSoft, IBM Semeru and SAP trees, under
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and finally JAVA_HOME. Searched only after the
// Java 8 era's registry trees have yielded nothing, with the same version limits, ranking and
// preferences (runtime_candidate.h). Nothing here reports a message.
#pragma once

#include "platform/platform.h"
#include "runtime/runtime_candidate.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// How a tree tells a JDK from a JRE.
enum class RuntimeKind {
  jdk,
  jre,
  byZuluName,      // zulu-17 is a JDK, zulu-17-jre a JRE
  byLibericaName,  // jdk-17 is a JDK, jre-17 a JRE; other names are skipped
};

/// A vendor tree below HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER: its version subkeys, each with
/// the key below it that holds the home, and the value that names the home.
struct ModernTree {
  TextView path;       // ends with a backslash
  TextView homeKey;    // appended to the version subkey's path: empty or "\hotspot\MSI" etc.
  TextView homeValue;  // "JavaHome", "Path" or "InstallationPath"
  RuntimeKind kind;
};

/// The trees in the order a pass visits them.
extern const ModernTree kModernTrees[21];

/// Whether the modern runtimes are searched at all: when the Sun/Oracle trees would be ("VM
/// Provider" empty, a favor_ value or any) and "JVM Source" searches some kind.
bool searchesModernRuntimes(const LaunchSettings& settings);

/// The runtimes of every tree below HKEY_LOCAL_MACHINE, then below HKEY_CURRENT_USER, in one
/// view, in discovery order.
CandidateList installerCandidates(const LaunchSettings& settings, bool use32BitView);

/// Appends to `list` a candidate for each version subkey of `tree` below `root` in one view
/// whose name tells a kind that is searched and whose home value names a full path.
void scanModernTree(const LaunchSettings& settings, const ModernTree& tree, RegistryRoot root,
                    bool use32BitView, CandidateList& list);

/// The candidate named by the JAVA_HOME environment variable (one pair of quotes around it is
/// dropped), when it names a full path and its kind is searched; a JDK when it holds
/// bin\javac.exe. Its version comes from its "release" file, else from the folder's name.
bool javaHomeCandidate(const LaunchSettings& settings, RuntimeCandidate& candidate);

}  // namespace koru
