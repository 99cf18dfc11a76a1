// koru-pack's command line: the options of one run.
#pragma once

#include <string>
#include <vector>

namespace koru::pack {

struct PackOptions {
  std::string jar, output, mainClass, settings, icon, splash;
  std::string fileVersion, productVersion, productName, company, description, copyright;
  bool gui = false, requireAdmin = false, noStartupCache = false, utf8 = false, dpiAware = false;
  std::string runtime, msi, upgradeCode, installIni;
  bool perMachine = false, desktopShortcut = false;
};

enum class CommandKind { pack, help, version };

/// Reads the arguments after the program name. On failure, says why in `error`.
bool parseCommandLine(const std::vector<std::string>& args, CommandKind& kind, PackOptions& options,
                      std::string& error);

}  // namespace koru::pack
