// The registry search of the Java 8 era: the Java runtimes installed under HKEY_LOCAL_MACHINE
// in the JavaSoft, JRockit and IBM trees that "JVM Source" and "VM Provider" visit. Nothing
// here reports a message: a tree or subkey that names no folder drops out silently.
#pragma once

#include "runtime/runtime_candidate.h"
#include "settings/launch_settings.h"
#include "settings/runtime_choice.h"
#include "support/text.h"

namespace koru {

/// A vendor tree under HKEY_LOCAL_MACHINE.
struct RegistryTree {
  TextView path;  // ends with a backslash
  bool isJdk;     // the Java home is the "JavaHome" folder + "jre\"
  VmProvider::Vendor VmProvider::*vendor;
  bool clientForFavorServer;  // probed as client when "JVM Type" is favor_server
};

/// The five trees, in the order a pass visits them.
extern const RegistryTree kRegistryTrees[5];

/// The runtimes of every visited tree in the native or the 32-bit view, in discovery order.
CandidateList registryCandidates(const LaunchSettings& settings, bool use32BitView);

/// Appends to `list` a candidate for each version subkey of `tree` whose "JavaHome" value
/// names a folder, in the order the registry enumerates them: its version read from the
/// subkey's name, its library probed with the tree's probe type.
void scanRegistryTree(const LaunchSettings& settings, const RegistryTree& tree, bool use32BitView,
                      CandidateList& list);

}  // namespace koru
