// "Class Path" pieces: cut at ';', told absolute from relative, and looked up beside the
// executable (a folder holding a.jar, b.jar and lib\c.jar).
#include <fstream>

#include <sys/stat.h>

#include "fuzz_input.h"
#include "jvm/jvm_options.h"
#include "platform/native_seam.h"
#include "support/paths.h"

using namespace koru;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const fuzz::ScratchFolder& folder = fuzz::scratchFolder();
  mkdir((folder.native + "/lib").c_str(), 0755);
  for (const char* name : {"/a.jar", "/b.jar", "/lib/c.jar"}) std::ofstream(folder.native + name) << "x";
  seam::setModulePath(folder.path + u"\\App.exe");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Text setting = fuzz::inputText(data, size);
  for (const Text& piece : splitAtSeparator(setting, u";")) {
    KORU_FUZZ_CHECK(piece.find(u';') == Text::npos);
    Text classPath;
    resolveClassPathEntry(piece, classPath);
    // Every entry found ends with ';'.
    KORU_FUZZ_CHECK(classPath.empty() || classPath.back() == u';');
    if (!isAbsolutePath(piece) && !classPath.empty()) {
      KORU_FUZZ_CHECK(startsWith(classPath, executableFolder()));
    }
  }
  return 0;
}
