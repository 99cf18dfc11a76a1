// koru-pack's jar argument: a file of any content checked to be an archive that can follow an
// executable as it is.
#include "fuzz_input.h"
#include "jar/jar_check.h"

using namespace koru::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes file(data, data + size);
  std::string error;
  bool accepted = checkJar(file, error);
  KORU_FUZZ_CHECK(accepted == error.empty());
  if (accepted) {
    // A Java runtime finds the archive from its end record: it must be there.
    bool endRecord = false;
    for (size_t at = size >= 22 ? size - 22 + 1 : 0; at-- > 0 && !endRecord;) {
      endRecord = read32(file, at) == 0x06054b50;
    }
    KORU_FUZZ_CHECK(endRecord);
  }
  return 0;
}
