// Installed runtimes as the registry lists them: version key names and "JavaHome" data of any
// content (with or without a terminating zero), ranked and chosen under version limits,
// "Preferred versions" and "JVM Type" from outside.
#include <fstream>

#include <sys/stat.h>

#include "fuzz_input.h"
#include "launcher/java_launcher.h"
#include "platform/native_seam.h"
#include "runtime/registry_search.h"

using namespace koru;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Two Java homes, one with a client and a server VM, one with a server VM only.
  const std::string root = fuzz::scratchFolder().native;
  for (const char* folder : {"/jre", "/jre/bin", "/jre/bin/client", "/jre/bin/server", "/jdk", "/jdk/jre",
                             "/jdk/jre/bin", "/jdk/jre/bin/server", "/app"}) {
    mkdir((root + folder).c_str(), 0755);
  }
  for (const char* file : {"/jre/bin/java.dll", "/jre/bin/client/jvm.dll", "/jre/bin/server/jvm.dll",
                           "/jdk/jre/bin/java.dll", "/jdk/jre/bin/server/jvm.dll"}) {
    std::ofstream(root + file) << "x";
  }
  seam::setModulePath(fuzz::scratchFolder().path + u"\\app\\koru.exe");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  JavaLauncher launcher;
  parseVersion(fields.next(), 0, launcher.settings.minimumVersion);
  parseVersion(fields.next(), kVersionOpenPart, launcher.settings.maximumVersion);
  launcher.settings.preferredVersions = splitAtSeparator(fields.next(), u";");
  uint64_t choices = fields.nextNumber();
  launcher.settings.jvmType = static_cast<JvmType>(choices % 3);
  launcher.settings.jvmSource.searchBothKinds = choices & 4;
  launcher.settings.jvmSource.favourJdk = choices & 8;
  launcher.settings.jvmSource.favourJre = choices & 16;
  launcher.settings.vmProvider.ibm.accepted = choices & 32;
  launcher.settings.vmProvider.jRockit.accepted = choices & 64;

  // Up to eight keys: the tree, the view, the version key's name and the data of "JavaHome",
  // a folder below the scratch folder (its units as written, the zero included or not).
  seam::clearRegistry();
  for (int i = 0; i < 8; ++i) {
    std::string_view where = fields.nextBytes();
    if (where.empty()) break;
    const RegistryTree& tree = kRegistryTrees[static_cast<unsigned char>(where[0]) % 5];
    bool use32BitView = static_cast<unsigned char>(where[0]) & 8;
    Text name = fields.next();
    Text home = fields.next();
    if (!home.empty() && home[0] == u'~') home = fuzz::scratchFolder().path + home.substr(1);
    seam::addRegistryKey(Text(tree.path) + name, use32BitView, u"JavaHome", home);
  }

  for (bool use32BitView : {false, true}) {
    CandidateList pass = registryCandidates(launcher.settings, use32BitView);
    if (const RuntimeCandidate* taken = chooseCandidate(launcher.settings, pass)) {
      const Text& javaHome = taken->javaHome;
      KORU_FUZZ_CHECK(!javaHome.empty() && javaHome.back() == u'\\');
      KORU_FUZZ_CHECK(javaHome.find(u'\0') == Text::npos);
    }
  }
  return 0;
}
