#include "runtime/modern_search.h"

#include "platform/platform.h"
#include "runtime/java_home.h"
#include "runtime/runtime_release.h"
#include "support/paths.h"

namespace koru {

namespace {

constexpr TextView kMsiHotspot = u"\\hotspot\\MSI";
constexpr TextView kMsiOpenJ9 = u"\\openj9\\MSI";

bool kindSearched(const LaunchSettings& settings, bool isJdk) {
  const JvmSource& source = settings.jvmSource;
  return source.searchBothKinds || (isJdk ? source.favourJdk : source.favourJre);
}

// The kind a version subkey stands for: false when its name tells none.
bool kindOfName(const ModernTree& tree, TextView name, bool& isJdk) {
  switch (tree.kind) {
    case RuntimeKind::jdk:
      isJdk = true;
      return true;
    case RuntimeKind::jre:
      isJdk = false;
      return true;
    case RuntimeKind::byZuluName:
      isJdk = !(name.size() >= 4 && equalsIgnoreCase(name.substr(name.size() - 4), u"-jre"));
      return true;
    case RuntimeKind::byLibericaName:
      if (name.size() < 3) return false;
      isJdk = equalsIgnoreCase(name.substr(0, 3), u"jdk");
      return isJdk || equalsIgnoreCase(name.substr(0, 3), u"jre");
  }
  return false;
}

// A folder that names its own root: anything else would be probed relative to the current
// folder, wherever the launcher was started.
bool isFullPath(TextView folder) { return isAbsolutePath(folder) || startsWith(folder, u"\\"); }

// The candidate for an installed runtime in `folder` of the given kind, its version read from
// its "release" file, else from `versionText`: false when the kind is not searched or the
// folder is no full path.
bool installedRuntime(const LaunchSettings& settings, RuntimeSource source, TextView location,
                      TextView folder, bool isJdk, TextView versionText,
                      RuntimeCandidate& candidate) {
  if (!kindSearched(settings, isJdk) || folder.empty() || !isFullPath(folder)) return false;
  Text home = withTrailingBackslash(folder);
  candidate.source = source;
  candidate.location = Text(location);
  // The release file knows the version better than a key or folder name does.
  if (!runtimeVersion(readReleaseJavaVersion(home), candidate.version)) {
    runtimeVersion(versionText, candidate.version);
  }
  candidate.isJdk = isJdk;
  candidate.isFavoured = (isJdk ? settings.jvmSource.favourJdk : settings.jvmSource.favourJre) &&
                         settings.vmProvider.javaSoft.favoured;
  // A Java 8 JDK keeps its runtime in jre\; from Java 9 on the JDK is its own runtime.
  candidate.javaHome = isJdk && pathExists(home + u"jre") ? home + u"jre\\" : home;
  probeJavaHome(settings.jvmType, candidate);
  return true;
}

}  // namespace

const ModernTree kModernTrees[21] = {
    {u"Software\\JavaSoft\\JDK\\", u"", u"JavaHome", RuntimeKind::jdk},
    {u"Software\\JavaSoft\\JRE\\", u"", u"JavaHome", RuntimeKind::jre},
    // The Adoptium installers keep a number, not a folder, in their "JavaHome" value.
    {u"Software\\Eclipse Adoptium\\JDK\\", kMsiHotspot, u"Path", RuntimeKind::jdk},
    {u"Software\\Eclipse Adoptium\\JDK\\", kMsiOpenJ9, u"Path", RuntimeKind::jdk},
    {u"Software\\Eclipse Adoptium\\JRE\\", kMsiHotspot, u"Path", RuntimeKind::jre},
    {u"Software\\Eclipse Adoptium\\JRE\\", kMsiOpenJ9, u"Path", RuntimeKind::jre},
    {u"Software\\AdoptOpenJDK\\JDK\\", kMsiHotspot, u"Path", RuntimeKind::jdk},
    {u"Software\\AdoptOpenJDK\\JDK\\", kMsiOpenJ9, u"Path", RuntimeKind::jdk},
    {u"Software\\AdoptOpenJDK\\JRE\\", kMsiHotspot, u"Path", RuntimeKind::jre},
    {u"Software\\AdoptOpenJDK\\JRE\\", kMsiOpenJ9, u"Path", RuntimeKind::jre},
    {u"Software\\Eclipse Foundation\\JDK\\", kMsiHotspot, u"Path", RuntimeKind::jdk},
    {u"Software\\Eclipse Foundation\\JDK\\", kMsiOpenJ9, u"Path", RuntimeKind::jdk},
    {u"Software\\Eclipse Foundation\\JRE\\", kMsiHotspot, u"Path", RuntimeKind::jre},
    {u"Software\\Eclipse Foundation\\JRE\\", kMsiOpenJ9, u"Path", RuntimeKind::jre},
    {u"Software\\Microsoft\\JDK\\", kMsiHotspot, u"Path", RuntimeKind::jdk},
    {u"Software\\Azul Systems\\Zulu\\", u"", u"InstallationPath", RuntimeKind::byZuluName},
    // Azul's 32-bit installers write here; their libraries are 32-bit images wherever found.
    {u"Software\\Azul Systems\\Zulu 32-bit\\", u"", u"InstallationPath", RuntimeKind::byZuluName},
    {u"Software\\BellSoft\\Liberica\\", u"", u"InstallationPath", RuntimeKind::byLibericaName},
    {u"Software\\Semeru\\JDK\\", kMsiOpenJ9, u"Path", RuntimeKind::jdk},
    {u"Software\\Semeru\\JRE\\", kMsiOpenJ9, u"Path", RuntimeKind::jre},
    {u"Software\\SapMachine\\JDK\\", u"", u"JavaHome", RuntimeKind::jdk},
};

bool searchesModernRuntimes(const LaunchSettings& settings) {
  const VmProvider::Vendor& javaSoft = settings.vmProvider.javaSoft;
  return (javaSoft.accepted || javaSoft.favoured) &&
         (kindSearched(settings, true) || kindSearched(settings, false));
}

CandidateList installerCandidates(const LaunchSettings& settings, bool use32BitView) {
  CandidateList list;
  for (RegistryRoot root : {RegistryRoot::localMachine, RegistryRoot::currentUser}) {
    for (const ModernTree& tree : kModernTrees) {
      scanModernTree(settings, tree, root, use32BitView, list);
    }
  }
  return list;
}

void scanModernTree(const LaunchSettings& settings, const ModernTree& tree, RegistryRoot root,
                    bool use32BitView, CandidateList& list) {
  for (const Text& name : registrySubkeyNames(tree.path, use32BitView, root)) {
    bool isJdk = false;
    if (!kindOfName(tree, name, isJdk) || !kindSearched(settings, isJdk)) continue;
    Text key = Text(tree.path) + name + Text(tree.homeKey);
    Text folder;
    if (!readRegistryText(key, tree.homeValue, use32BitView, folder, root)) continue;
    RuntimeCandidate candidate;
    candidate.root = root;
    candidate.in32BitView = use32BitView;
    if (installedRuntime(settings, RuntimeSource::installerRegistry, key, folder, isJdk, name,
                         candidate)) {
      list.push_back(std::move(candidate));
    }
  }
}

bool javaHomeCandidate(const LaunchSettings& settings, RuntimeCandidate& candidate) {
  Text variable = environmentVariable(u"JAVA_HOME");
  Text folder = trimmed(variable);
  if (folder.size() >= 2 && folder.front() == u'"' && folder.back() == u'"') {
    folder = trimmed(folder.substr(1, folder.size() - 2));
  }
  while (folder.size() > 1 && folder.back() == u'\\') folder.pop_back();
  if (folder.empty()) return false;
  bool isJdk = pathExists(folder + u"\\bin\\javac.exe");
  return installedRuntime(settings, RuntimeSource::javaHomeVariable, variable, folder, isJdk,
                          afterLastBackslash(folder), candidate);
}

}  // namespace koru
