#include "runtime/registry_search.h"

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

}  // namespace

CandidateList registryCandidates(const LaunchSettings& settings, bool use32BitView) {
  CandidateList list;
  for (const RegistryTree& tree : kRegistryTrees) {
    if (isVisited(settings, tree)) scanRegistryTree(settings, tree, use32BitView, list);
  }
  return list;
}

void scanRegistryTree(const LaunchSettings& settings, const RegistryTree& tree, bool use32BitView,
                      CandidateList& list) {
  for (const Text& name : registrySubkeyNames(tree.path, use32BitView)) {
    RuntimeCandidate candidate;
    candidate.source = RuntimeSource::registry;
    candidate.location = Text(tree.path) + name;
    candidate.in32BitView = use32BitView;
    Text folder;
    // An empty text names no folder at all; it would otherwise make the probes relative to
    // the current folder.
    if (!readRegistryText(candidate.location, u"JavaHome", use32BitView, folder) ||
        folder.empty()) {
      continue;
    }
    if (folder.back() != u'\\') folder += u'\\';
    candidate.javaHome = tree.isJdk ? folder + u"jre\\" : folder;
    parseVersion(name, 0, candidate.version);
    candidate.isJdk = tree.isJdk;
    candidate.isFavoured = isFavoured(settings, tree);
    probeJavaHome(settings.jvmType, candidate);
    // The JavaSoft JRE tree ranks a favor_server launcher's runtimes by what a client probe
    // finds, while the library taken is the one favor_server asks for. Both probes find a
    // library in the same homes: the client probe ends with the server VM.
    if (tree.clientForFavorServer && settings.jvmType == kJvmFavorServer) {
      static_cast<void>(findJvmLibrary(candidate.javaHome, kJvmClient, candidate.isServerVm));
    }
    list.push_back(std::move(candidate));
  }
}

}  // namespace koru
