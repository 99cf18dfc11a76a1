/*
 * Adds windowsSettings elements to an application manifest string; the two setting constants are
 * element texts meant for addWindowsSettings, which inserts them before an existing closing
 * windowsSettings tag or else wraps them in new application and windowsSettings elements.
 */
#include "pe/windows_settings.h"

namespace koru::pack {

const char kUtf8CodePageSetting[] =
    "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>";
const char kPerMonitorDpiSettings[] =
    "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"
    "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2</dpiAwareness>";

bool addWindowsSettings(std::string& manifest, const std::string& settings) {
  size_t end = manifest.find("</windowsSettings>");
  if (end != std::string::npos) {
    manifest.insert(end, settings);
    return true;
  }
  // rfind places the new element just inside the last closing assembly tag.
  end = manifest.rfind("</assembly>");
  if (end == std::string::npos) return false;
  manifest.insert(end, "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>" + settings +
                           "</windowsSettings></application>");
  return true;
}

}  // namespace koru::pack
