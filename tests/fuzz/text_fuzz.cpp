// The text helpers every parser builds on: trimming, case-blind comparison, splitting,
// formatting with outside arguments and the UTF-8 edge.
#include "fuzz_input.h"
#include "support/text.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  Text a = fields.next();
  Text b = fields.next();
  int32_t number = static_cast<int32_t>(fields.nextNumber());

  // UTF-16 to UTF-8 and back keeps every unit, lone surrogates included.
  KORU_FUZZ_CHECK(fromUtf8(toUtf8(a)) == a);

  Text cut = trimmed(a);
  KORU_FUZZ_CHECK(cut.empty() || (!isWideSpace(cut.front()) && !isWideSpace(cut.back())));
  KORU_FUZZ_CHECK(a.find(cut) != Text::npos);

  KORU_FUZZ_CHECK(equalsIgnoreCase(a, a));
  KORU_FUZZ_CHECK(equalsIgnoreCase(a, b) == equalsIgnoreCase(b, a));
  if (equalsIgnoreCase(a, b)) KORU_FUZZ_CHECK(a.size() == b.size());

  // The pieces joined with the separator give the text again, less one final separator.
  if (!b.empty()) {
    TextList pieces = splitAtSeparator(a, b);
    Text joined;
    for (size_t i = 0; i < pieces.size(); ++i) joined += (i ? b : Text()) + pieces[i];
    KORU_FUZZ_CHECK(joined == a || joined + b == a);
  }
  KORU_FUZZ_CHECK(withoutUnits(a, b).size() <= a.size());
  KORU_FUZZ_CHECK(replaced(a, u'a', u'b').size() == a.size());

  // A format from outside text with both kinds of argument.
  formatText(a, {b, number});
  formatText(a, {});
  KORU_FUZZ_CHECK(toUtf8(decimalText(int64_t{number})) == std::to_string(number));
  return 0;
}
