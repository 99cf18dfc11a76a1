// The packaged executable koru-pack makes: a launcher with its resources rebuilt, then the jar.
#pragma once

#include <string>

#include "bytes.h"
#include "command/command_line.h"

namespace koru::pack {

/// The two launchers koru-pack carries.
struct Launchers {
  Bytes console, gui;
};

/// The packaged executable for the options, in memory: the chosen launcher with its resources
/// rebuilt, then the jar. Reads the input files. On failure, says why in `error`.
bool buildPackage(const PackOptions& options, const Launchers& launchers, Bytes& package, std::string& error);

}  // namespace koru::pack
