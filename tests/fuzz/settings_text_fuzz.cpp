// The built-in settings text a packaged launcher carries: decoded from its resource bytes,
// parsed into the table, then looked up, listed and added to.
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

  Text value = u"unchanged";
  overlay.readValue(section, key, value);
  TextList names;
  overlay.listSections(names);
  KORU_FUZZ_CHECK(names.size() == overlay.sections().size());

  // A written value answers the lookup unless an entry of that key came first.
  Text before;
  bool existed = false;
  for (const OverlaySection& found : overlay.sections()) {
    if (found.name != section) continue;
    for (const OverlayEntry& entry : found.entries) {
      if (entry.key == key) {
        before = entry.value;
        existed = true;
        break;
      }
    }
    break;
  }
  overlay.writeValue(section, key, u"written");
  Text after;
  overlay.readValue(section, key, after);
  KORU_FUZZ_CHECK(after == (existed ? before : Text(u"written")));
  return 0;
}
