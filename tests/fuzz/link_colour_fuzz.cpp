// The browser's "Anchor Color" values read from the user's registry ("r,g,b").
#include "fuzz_input.h"
#include "ui/link_colour.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Text text = fuzz::inputText(data, size);
  uint32_t colour = 0xFFFFFFFF;
  bool read = parseColourTriple(text, colour);
  if (read) {
    KORU_FUZZ_CHECK(colour <= 0xFFFFFF);
  } else {
    KORU_FUZZ_CHECK(colour == 0xFFFFFFFF);
  }
  // The same text as a stored value: read up to its first NUL, and only when it ends with one.
  uint32_t stored = 0xFFFFFFFF;
  if (parseColourValue(text, stored)) {
    KORU_FUZZ_CHECK(stored <= 0xFFFFFF && !text.empty() && text.back() == u'\0');
  } else {
    KORU_FUZZ_CHECK(stored == 0xFFFFFFFF);
  }
  return 0;
}
