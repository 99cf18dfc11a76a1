// Heap and stack sizes written as a share of memory (-Xmx50:256:1024P) and "-Xss" sizes.
#include "fuzz_input.h"
#include "jvm/memory_options.h"
#include "platform/native_seam.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  Text parameter = fields.next();
  uint64_t physical = fields.nextNumber();
  uint64_t virtualSpace = fields.nextNumber();
  seam::setMemory(physical, virtualSpace);

  if (isMemoryForm(parameter)) {
    Text rewritten = parameter;
    rewriteMemoryForm(rewritten);
    // The prefix stays, followed by a decimal count of kilobytes and K.
    KORU_FUZZ_CHECK(startsWith(rewritten, TextView(parameter).substr(0, 4)));
    KORU_FUZZ_CHECK(endsWith(rewritten, u"K"));
    KORU_FUZZ_CHECK(!isMemoryForm(rewritten));
    size_t digits = rewritten.size() - 1;
    while (digits > 0 && isAsciiDigit(rewritten[digits - 1])) --digits;
    KORU_FUZZ_CHECK(digits < rewritten.size() - 1);
  }
  uint64_t stack = parseStackSize(parameter);
  if (parameter.empty() || !isAsciiDigit(parameter[0]) || parameter.find(u':') != Text::npos) {
    KORU_FUZZ_CHECK(stack == 0);
  }
  return 0;
}
