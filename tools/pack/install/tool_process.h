// Running the outside tools koru-pack hands work to (wixl and msibuild of msitools).
#pragma once

#include <string>
#include <vector>

namespace koru::pack {

/// Whether `name` is a program on the search path.
bool programExists(const std::string& name);

/// Runs `args` (the program first, found on the search path) in `folder`, with its standard
/// output and error written to the file `log`. Answers its exit status, or -1 when it could not
/// be started (then says why in `error`).
int runProgram(const std::vector<std::string>& args, const std::string& folder, const std::string& log,
               std::string& error);

}  // namespace koru::pack
