// The command line of koru-pack and the packing it drives: read the inputs, build the
// packaged executable in memory, write it under a temporary name beside the output, rename it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "bytes.h"

namespace koru::pack {

inline constexpr const char* kPackVersion = "1.0.0";

struct PackOptions {
  std::string jar, output, mainClass, settings, icon;
  std::string fileVersion, productVersion, productName, company, description, copyright;
  bool gui = false, requireAdmin = false;
};

enum class CommandKind { pack, help, version };

/// Reads the arguments after the program name. On failure, says why in `error`.
bool parseCommandLine(const std::vector<std::string>& args, CommandKind& kind, PackOptions& options,
                      std::string& error);

/// The two launchers koru-pack carries.
struct Launchers {
  Bytes console, gui;
};

/// The packaged executable for the options, in memory: the chosen launcher with its resources
/// rebuilt, then the jar. Reads the input files. On failure, says why in `error`.
bool buildPackage(const PackOptions& options, const Launchers& launchers, Bytes& package, std::string& error);

/// Writes `data` to `path` through a temporary file beside it, renamed at the end, so that the
/// path holds either its previous content or the whole new one. On failure, says why.
bool writeFileWhole(const std::string& path, const Bytes& data, std::string& error);

/// Runs koru-pack: the help, the version or a package; answers the exit status. Errors are one
/// line on `err`.
int runPack(const std::vector<std::string>& args, const Launchers& launchers, std::ostream& out, std::ostream& err);

}  // namespace koru::pack
