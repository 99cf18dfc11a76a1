// The packaged executable koru-pack makes: a launcher with its resources rebuilt, then the jar.
#pragma once

#include <string>
#include <vector>

#include "bytes.h"
#include "command/command_line.h"

namespace koru::pack {

/// The two launchers koru-pack carries.
struct Launchers {
  Bytes console, gui;
};

/// The packaged executable for the options, in memory: the chosen launcher with its resources
/// rebuilt, then the jar. Reads the input files, the jar's manifest among them; `notes` gets one
/// line for each manifest attribute taken over (into the built-in settings, or the splash image).
/// On failure, says why in `error`.
bool buildPackage(const PackOptions& options, const Launchers& launchers, Bytes& package,
                  std::vector<std::string>& notes, std::string& error);

}  // namespace koru::pack
