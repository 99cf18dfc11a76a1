// An INI file of any content read through the profile functions' native stand-in: values and
// the layered lookup with its append sections.
#include <fstream>

#include "fuzz_input.h"
#include "settings/settings_store.h"

using namespace koru;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Fields fields(data, size);
  std::string_view content = fields.nextBytes();
  Text section = fields.next();
  Text key = fields.next();
  Text builtIn = fields.next();

  const fuzz::ScratchFolder& folder = fuzz::scratchFolder();
  std::ofstream(folder.native + "/App.ini", std::ios::binary | std::ios::trunc)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
  Text path = folder.path + u"\\App.ini";

  IniSettingsStore store(path);
  Text value = readSetting(store, section, key);
  // The value is the text up to its terminating zero.
  KORU_FUZZ_CHECK(value.find(u'\0') == Text::npos);

  LayeredSettings layered(path);
  layered.parseSettingsText(builtIn);
  Text layeredValue = readSetting(layered, section, key);
  // A value in the file wins over everything else.
  if (!value.empty()) KORU_FUZZ_CHECK(layeredValue == value);
  return 0;
}
