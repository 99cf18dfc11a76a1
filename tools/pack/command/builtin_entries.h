// The entries koru-pack puts into the built-in settings, from its options, the settings file and
// the jar's manifest.
#pragma once

#include <string>
#include <vector>

#include "command/command_line.h"
#include "jar/jar_manifest.h"
#include "settings_text/settings_text.h"

namespace koru::pack {

/// The entries, in the order they are written: "Embedded Jar"; "Main Class" from --main, else
/// from the manifest's Main-Class when the settings file gives none; "Startup Cache" = "auto"
/// unless --no-startup-cache or the settings file gives one; "Add Opens", "Add Exports" and
/// "Enable Native Access" from the manifest's attributes the settings file does not give;
/// "Product Name" from --product-name. `notes` gets one line for each manifest attribute taken
/// over. Fails, saying why in `error`, when no main class is given anywhere or the manifest's
/// is not a class name.
bool makeBuiltInEntries(const PackOptions& options, TextView fileSettings, const JarManifest& manifest,
                        std::vector<SettingsEntry>& entries, std::vector<std::string>& notes, std::string& error);

}  // namespace koru::pack
