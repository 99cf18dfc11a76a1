// koru-pack --settings and --main: a settings file of any content and a main class name made
// into the built-in settings text, which the launcher then reads with the packer's entries winning.
#include "fuzz_input.h"
#include "settings/settings_store.h"
#include "settings_text/settings_text.h"

using namespace koru;
using namespace koru::pack;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  Text mainClass = fields.next();
  std::string_view content = fields.nextBytes();
  // The command line refuses a main class with a blank or a control character.
  for (char16_t unit : mainClass) {
    if (unit <= u' ') return 0;
  }
  Text fileText;
  std::string error;
  if (!decodeSettingsFile(Bytes(content.begin(), content.end()), fileText, error)) {
    KORU_FUZZ_CHECK(!error.empty());
    return 0;
  }
  Text text = makeBuiltInSettingsText(fileText, mainClass);
  // Every line ends with CR LF: no lone CR or LF is left.
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] == u'\r') KORU_FUZZ_CHECK(at + 1 < text.size() && text[at + 1] == u'\n');
    if (text[at] == u'\n') KORU_FUZZ_CHECK(at > 0 && text[at - 1] == u'\r');
  }
  // The launcher reads the text from the resource the packer writes, and the packer's entries
  // answer its lookups.
  Bytes resource = utf16leBytes(text);
  SettingsOverlay overlay;
  overlay.parseSettingsText(decodeBuiltInSettingsText(resource.data(), resource.size()));
  KORU_FUZZ_CHECK(readSetting(overlay, u"Application", u"Embedded Jar") == u"Yes");
  if (!mainClass.empty()) {
    KORU_FUZZ_CHECK(readSetting(overlay, u"Java Runtime Environment", u"Main Class") == mainClass);
  }
  return 0;
}
