// The command line of koru-pack and the packing it drives: read the inputs, build the
// packaged executable in memory, write it under a temporary name beside the output, rename it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "command/command_line.h"
#include "command/files.h"
#include "command/package.h"

namespace koru::pack {

inline constexpr const char* kPackVersion = "1.0.0";

/// Runs koru-pack: the help, the version or a package; answers the exit status. Errors are one
/// line on `err`.
int runPack(const std::vector<std::string>& args, const Launchers& launchers, std::ostream& out, std::ostream& err);

}  // namespace koru::pack
