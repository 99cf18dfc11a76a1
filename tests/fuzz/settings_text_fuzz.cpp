// The built-in settings text a packaged launcher carries: decoded from its resource bytes,
// parsed into the table, then looked up.
#include "fuzz_input.h"
#include "settings/settings_store.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  Text text = fields.next();
  Text section = fields.next();
  Text key = fields.next();

  // The same bytes as the resource a packaged launcher carries: whole UTF-16LE units up to the
  // first zero unit.
  Text carried = decodeBuiltInSettingsText(data, size);
  KORU_FUZZ_CHECK(carried.size() <= size / 2 && carried.find(u'\0') == Text::npos);

  SettingsOverlay overlay;
  overlay.parseSettingsText(u"[Old]\r\nk=v");
  overlay.parseSettingsText(text);
  size_t entries = 0;
  for (const OverlaySection& found : overlay.sections()) {
    for (const OverlayEntry& entry : found.entries) {
      // Keys and values are trimmed, and no entry spans a line end.
      KORU_FUZZ_CHECK(entry.key.empty() || (!isWideSpace(entry.key.front()) && !isWideSpace(entry.key.back())));
      KORU_FUZZ_CHECK(entry.value.empty() || (!isWideSpace(entry.value.front()) && !isWideSpace(entry.value.back())));
      KORU_FUZZ_CHECK((entry.key + entry.value).find(u"\r\n") == Text::npos);
      ++entries;
    }
  }
  KORU_FUZZ_CHECK(overlay.sections().size() + entries <= text.size() / 2 + 1);

  // A lookup answers the first entry of the key in the first section of the name, and leaves
  // the value as it was when there is none.
  Text expected = u"unchanged";
  for (const OverlaySection& found : overlay.sections()) {
    if (found.name != section) continue;
    for (const OverlayEntry& entry : found.entries) {
      if (entry.key == key) {
        expected = entry.value;
        break;
      }
    }
    break;
  }
  Text value = u"unchanged";
  overlay.readValue(section, key, value);
  KORU_FUZZ_CHECK(value == expected);
  return 0;
}
