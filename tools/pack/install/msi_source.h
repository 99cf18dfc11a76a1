// The WiX source of an application's installer, as wixl (msitools) reads it: one component per
// file under the install folder, a Start-menu shortcut (and a desktop one) on the executable's
// component, and an upgrade that replaces any installed version up to this one.
#pragma once

#include <string>
#include <vector>

#include "install/name_guid.h"

namespace koru::pack {

struct InstalledFile {
  std::string source;  // where wixl reads it
  std::string name;    // its path in the install folder, '/' between folders
};

struct InstallerDescription {
  std::string productName, company;
  std::string version;                // three parts: Windows Installer compares no more
  Guid upgradeCode{}, productCode{};
  bool perMachine = false, desktopShortcut = false;
  std::string executable;             // the name of the file the shortcuts start
  std::string icon;                   // an .ico file for the shortcuts and Apps & features, or empty
  std::vector<InstalledFile> files;   // in the order of their names
};

/// The component GUID of an installed file: the same file at the same place keeps its GUID from
/// version to version, as component rules ask.
Guid componentGuid(const InstallerDescription& installer, const std::string& name);

/// The .wxs text.
std::string installerSource(const InstallerDescription& installer);

/// Whether `name` can name a folder on Windows; if not, says why.
bool isWindowsFolderName(const std::string& name, std::string& why);

}  // namespace koru::pack
