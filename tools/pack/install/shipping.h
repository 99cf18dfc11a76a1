// What koru-pack ships beside the executable: the application folder (the executable and a
// private Java runtime) and a Windows Installer package of it, made with wixl (msitools).
#pragma once

#include <string>
#include <vector>

#include "bytes.h"
#include "install/name_guid.h"

namespace koru::pack {

struct ShippingOptions {
  std::string runtime;      // --runtime: a Windows x64 Java runtime to copy beside the executable
  std::string msi;          // --msi: the installer to write
  std::string upgradeCode;  // --upgrade-code; derived from the product name when empty
  std::string installIni;   // --install-ini: installed beside the executable, named after it
  bool perMachine = false, desktopShortcut = false;

  bool any() const {
    return !runtime.empty() || !msi.empty() || !upgradeCode.empty() || !installIni.empty() || perMachine ||
           desktopShortcut;
  }
};

/// The packaged executable and the details the installer takes from it.
struct ShippedProduct {
  std::string executable;   // -o
  std::string productName;  // empty: the executable's name without its extension
  std::string company, version, icon;
  std::vector<std::string> inputs;  // the files the executable is made of
};

/// The upgrade code a product gets without --upgrade-code: a name-based GUID of its name, the
/// same on every machine and in every build.
Guid derivedUpgradeCode(const std::string& productName);

/// Checks the options before anything is written: the runtime folder, and for an installer its
/// version, names, upgrade code and the tools. On failure, says what is wrong in `error`.
bool checkShipping(const ShippingOptions& options, const ShippedProduct& product, std::string& error);

/// Writes `executable` to the product's path, the runtime beside it when one is named, and
/// then the installer when one is asked for. A runtime already beside the executable is
/// replaced whole; on failure the folder holds what it held before.
bool ship(const ShippingOptions& options, const ShippedProduct& product, const Bytes& executable, std::string& error);

}  // namespace koru::pack
