// %NAME% references in settings values (class path pieces, VM parameters, file names, "Cmd").
#include "fuzz_input.h"
#include "jvm/jvm_options.h"

using namespace koru;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("KORU_FUZZ_A", "C:\\app", 1);
  setenv("KORU_FUZZ_EMPTY", "", 1);
  setenv("KORU_FUZZ_PERCENT", "%KORU_FUZZ_A%", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Text text = fuzz::inputText(data, size);
  Text expanded = text;
  expandEnvironment(expanded);
  // Without any reference nothing changes; a value is put in once, not expanded again.
  if (text.find(u'%') == Text::npos) KORU_FUZZ_CHECK(expanded == text);
  if (text == u"%KORU_FUZZ_PERCENT%") KORU_FUZZ_CHECK(expanded == u"%KORU_FUZZ_A%");
  return 0;
}
