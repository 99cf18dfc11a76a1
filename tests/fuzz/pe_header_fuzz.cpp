// A runtime's jvm.dll whose PE header names the machine: read from a file of any content.
#include <fstream>

#include "fuzz_input.h"
#include "runtime/java_home.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::ScratchFolder& folder = fuzz::scratchFolder();
  {
    std::ofstream file(folder.native + "/jvm.dll", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  uint16_t machine = imageMachine(folder.path + u"\\jvm.dll");
  // The answer says what the bytes say: "MZ", e_lfanew, "PE\0\0" and the machine there, with
  // the whole file header inside the file; 0 for anything else.
  uint16_t expected = 0;
  if (size >= 64 && data[0] == 'M' && data[1] == 'Z') {
    uint64_t at = data[60] | data[61] << 8 | data[62] << 16 | uint64_t{data[63]} << 24;
    if (at + 24 <= size && data[at] == 'P' && data[at + 1] == 'E' && data[at + 2] == 0 &&
        data[at + 3] == 0) {
      expected = static_cast<uint16_t>(data[at + 4] | data[at + 5] << 8);
    }
  }
  KORU_FUZZ_CHECK(machine == expected);
  return 0;
}
