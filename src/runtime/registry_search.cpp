#include "runtime/registry_search.h"

#include <algorithm>

#include "platform/platform.h"
#include "runtime/java_home.h"

namespace koru {

const RegistryTree kRegistryTrees[5] = {
    {u"Software\\JavaSoft\\Java Development Kit\\", true, &VmProvider::javaSoft, false},
    {u"Software\\JavaSoft\\Java Runtime Environment\\", false, &VmProvider::javaSoft, true},
    {u"Software\\JRockit\\Java Runtime Environment\\", false, &VmProvider::jRockit, false},
    {u"Software\\JRockit\\Java Development Kit\\", true, &VmProvider::jRockit, false},
    {u"Software\\IBM\\Java2 Runtime Environment\\", false, &VmProvider::ibm, false},
};

namespace {

bool isVisited(const LaunchSettings& settings, const RegistryTree& tree) {
  const JvmSource& source = settings.jvmSource;
  bool kindSearched = source.searchBothKinds || (tree.isJdk ? source.favourJdk : source.favourJre);
  const VmProvider::Vendor& vendor = settings.vmProvider.*tree.vendor;
  return kindSearched && (vendor.accepted || vendor.favoured);
}

bool isFavoured(const LaunchSettings& settings, const RegistryTree& tree) {
  bool kindFavoured = tree.isJdk ? settings.jvmSource.favourJdk : settings.jvmSource.favourJre;
  return kindFavoured && (settings.vmProvider.*tree.vendor).favoured;
}

// Whether `a` ranks strictly higher than `b`.
bool ranksHigher(const LaunchSettings& settings, const JavaHomeCandidate& a,
                 const JavaHomeCandidate& b) {
  if (settings.jvmSource.searchBothKinds && a.isFavoured != b.isFavoured) return a.isFavoured;
  if (settings.jvmType == kJvmFavorServer && a.isServerVm != b.isServerVm) return a.isServerVm;
  return compareVersions(a.version, b.version) > 0;
}

}  // namespace

// An absent or empty "Maximum Version" reads as 0.0.0.0; like the runtime-not-found message,
// the filter takes it as no maximum rather than as a limit no installed runtime can meet.
bool isWithinLimits(const LaunchSettings& settings, const JreVersion& version) {
  if (compareVersions(version, settings.minimumVersion) < 0) return false;
  if (settings.maximumVersion == JreVersion::all(0)) return true;
  return compareVersions(version, settings.maximumVersion) <= 0;
}

bool searchRegistryRuntimes(const LaunchSettings& settings, ChosenRuntime& chosen, bool use32BitView,
                            JavaHomeCandidate& selected) {
  // Only a paired product can host a 32-bit runtime.
  if (use32BitView && settings.pairProduct.empty()) return false;
  CandidateList list;
  for (const RegistryTree& tree : kRegistryTrees) {
    if (isVisited(settings, tree)) scanRegistryTree(settings, tree, use32BitView, list);
  }
  if (list.empty()) return false;
  rankCandidates(settings, list);
  selected = selectCandidate(settings, list);
  if (use32BitView) chosen.handOverToPairedProduct = true;
  return true;
}

void scanRegistryTree(const LaunchSettings& settings, const RegistryTree& tree, bool use32BitView,
                      CandidateList& list) {
  for (const Text& name : registrySubkeyNames(tree.path, use32BitView)) {
    JreVersion version;
    parseVersion(name, 0, version);
    if (!isWithinLimits(settings, version)) continue;
    bool server = false;
    Text home = readRegistryJavaHome(settings, tree, name, use32BitView, server);
    if (home.empty()) continue;
    list.push_back(JavaHomeCandidate{version, std::move(home), server, isFavoured(settings, tree)});
  }
}

Text readRegistryJavaHome(const LaunchSettings& settings, const RegistryTree& tree, TextView name,
                          bool use32BitView, bool& isServerVm) {
  Text home;
  // An empty text names no folder at all; it would otherwise make the probes relative to the
  // current folder.
  if (!readRegistryText(Text(tree.path) + Text(name), u"JavaHome", use32BitView, home) ||
      home.empty()) {
    return Text();
  }
  if (home.back() != u'\\') home += u'\\';
  if (tree.isJdk) home += u"jre\\";
  JvmType probeType = settings.jvmType;
  if (tree.clientForFavorServer && probeType == kJvmFavorServer) probeType = kJvmClient;
  if (findJvmLibrary(home, probeType, isServerVm).empty()) return Text();
  return home;
}

void rankCandidates(const LaunchSettings& settings, CandidateList& list) {
  std::stable_sort(list.begin(), list.end(),
                   [&settings](const JavaHomeCandidate& a, const JavaHomeCandidate& b) {
                     return ranksHigher(settings, a, b);
                   });
}

const JavaHomeCandidate& selectCandidate(const LaunchSettings& settings, const CandidateList& list) {
  for (const Text& entry : settings.preferredVersions) {
    JreVersion preferred;
    parseVersion(entry, 0, preferred);
    for (const JavaHomeCandidate& candidate : list) {
      if (matchesPreferred(candidate.version, preferred)) return candidate;
    }
  }
  return list.front();
}

}  // namespace koru
