// The runtimes that Windows installers of today register: the JavaSoft trees of Java 9 and
// later, the Adoptium, Microsoft, Azul, BellSoft, IBM Semeru and SAP trees, under
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, and finally JAVA_HOME. Searched only after the
// Java 8 era's registry trees have yielded nothing, with the same version limits, ranking and
// preferences. Nothing here reports a message.
#pragma once

#include "platform/platform.h"
#include "runtime/registry_search.h"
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

/// The 64-bit view of both roots; then, with a paired product, the 32-bit view; then JAVA_HOME.
/// Answers whether a runtime was selected, in `selected`; the paired product runs it when it was
/// found in the 32-bit view or its library is a 32-bit image.
bool searchModernRuntimes(const LaunchSettings& settings, JavaHomeCandidate& selected);

/// Appends to `list` the runtimes of `tree` below `root` in one view that qualify.
void scanModernTree(const LaunchSettings& settings, const ModernTree& tree, RegistryRoot root,
                    bool use32BitView, CandidateList& list);

/// The candidate for an installed runtime in `folder` of the given kind, its version read from
/// its "release" file, else from `versionText`: false when the kind is not searched, the folder
/// is no full path, the version is outside the limits, the folder holds no usable JVM library
/// (an uninstalled runtime's key), or the library is a 32-bit image and there is no paired
/// product. `inThirtyTwoBitView` makes the paired product run it whatever its machine.
bool modernCandidate(const LaunchSettings& settings, TextView folder, bool isJdk,
                     TextView versionText, bool inThirtyTwoBitView, JavaHomeCandidate& candidate);

/// The candidate named by the JAVA_HOME environment variable (one pair of quotes around it is
/// dropped); a JDK when it holds bin\javac.exe. Its version comes from its "release" file,
/// else from the folder's name.
bool javaHomeCandidate(const LaunchSettings& settings, JavaHomeCandidate& candidate);

}  // namespace koru
