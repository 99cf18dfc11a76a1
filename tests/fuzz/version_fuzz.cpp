// Version texts from the settings ("Minimum Version", "Preferred versions") and from the
// registry's key names: read, ordered, matched and written back.
#include "fuzz_input.h"
#include "settings/jre_version.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  Text first = fields.next();
  Text second = fields.next();
  JreVersion a, b;
  bool readA = parseVersion(first, 0, a);
  bool readB = parseVersion(second, kVersionOpenPart, b);
  if (!readA) KORU_FUZZ_CHECK(a == JreVersion());
  if (!readB) KORU_FUZZ_CHECK(b == JreVersion());
  for (int32_t part : a.parts) KORU_FUZZ_CHECK(part >= 0);

  // The ordering is a total order.
  int ab = compareVersions(a, b);
  int ba = compareVersions(b, a);
  KORU_FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (a == b));
  KORU_FUZZ_CHECK(compareVersions(a, a) == 0);
  KORU_FUZZ_CHECK(matchesPreferred(a, a));

  // The text form reads back as the same version, less the trailing parts it leaves out (0 or
  // 65535, the open part of a maximum; the first two parts are always written).
  int last = 3;
  while (last >= 0 && (a.parts[last] == 0 || a.parts[last] == kVersionOpenPart)) --last;
  JreVersion shown = a;
  for (int i = 0; i < 4; ++i) {
    if (last < 0 || i > (last < 1 ? 1 : last)) shown.parts[i] = 0;
  }
  JreVersion again;
  KORU_FUZZ_CHECK(parseVersion(formatVersion(a), 0, again));
  KORU_FUZZ_CHECK(again == shown);
  versionRequirementText(a, b);
  return 0;
}
