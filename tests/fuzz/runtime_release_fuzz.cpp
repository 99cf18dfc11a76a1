// Today's runtimes: the JAVA_VERSION line of a home's "release" file and the version texts of
// their registry keys ("21.0.1.12", "zulu-17", "1.8.0_392"), read into the four parts.
#include "fuzz_input.h"
#include "runtime/runtime_release.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  for (bool complete : {true, false}) {
    Text version = releaseJavaVersion(bytes, complete);
    KORU_FUZZ_CHECK(version.size() <= size);
    KORU_FUZZ_CHECK(version.find_first_of(u"\r\n") == Text::npos);
  }
  JreVersion parts;
  bool read = runtimeVersion(fuzz::inputText(data, size), parts);
  for (int32_t part : parts.parts) KORU_FUZZ_CHECK(part >= 0);
  if (!read) KORU_FUZZ_CHECK(parts == JreVersion());
  return 0;
}
