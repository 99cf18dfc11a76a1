// "Virtual Machine Parameters": cut at blanks outside quotes, quotes removed, memory forms
// rewritten and the stack size taken.
#include "fuzz_input.h"
#include "jvm/jvm_options.h"
#include "platform/native_seam.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Text text = fuzz::inputText(data, size);
  seam::setMemory(8ull << 30, 128ull << 40);

  TextList parameters;
  uint64_t stackSize = 0;
  splitVmParameters(text, parameters, stackSize);
  for (const Text& parameter : parameters) {
    // An empty or blank option would make the JVM refuse to start.
    KORU_FUZZ_CHECK(parameter.find_first_not_of(kBlank) != Text::npos);
  }

  // Every parameter ends at a blank or at the end, and at least one unit on.
  for (size_t start = 0; start < text.size(); ++start) {
    size_t end = findParameterEnd(text, start);
    KORU_FUZZ_CHECK(end >= start && end <= text.size());
    KORU_FUZZ_CHECK(end == text.size() || text[end] == kBlank);
    if (text[start] != kBlank) KORU_FUZZ_CHECK(end > start);
  }

  // Removing quotes only ever removes quotes.
  Text unquoted = text;
  removeQuotes(unquoted);
  KORU_FUZZ_CHECK(withoutUnits(unquoted, u"\"") == withoutUnits(text, u"\""));
  return 0;
}
