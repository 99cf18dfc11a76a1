#include "platform/platform.h"
#include "settings/builtin_settings_resource.h"
#include "settings/settings_store.h"

namespace koru {

Text decodeBuiltInSettingsText(const uint8_t* data, size_t size) {
  Text text;
  text.reserve(size / 2);
  // Units are read byte by byte: resource data need not be aligned. An odd last byte is half a
  // unit and is left out; a zero unit ends the text, as it would for every Win32 call that is
  // later handed a value from it.
  for (size_t at = 0; at + 1 < size; at += 2) {
    auto unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

Text builtInSettingsText() {
  const uint8_t* data = nullptr;
  size_t size = 0;
  // A launcher that was not packaged carries no such resource and has an empty text.
  if (!ownResourceData(kBuiltInSettingsResourceType, kBuiltInSettingsResourceId,
                       kBuiltInSettingsResourceLanguage, data, size)) {
    return Text();
  }
  return decodeBuiltInSettingsText(data, size);
}

}  // namespace koru
