// Reading koru-pack's input files and writing its output whole.
#pragma once

#include <string>

#include "bytes.h"

namespace koru::pack {

/// Reads the file at `path` (UTF-8); `what` names it in the message when it cannot be read.
bool readFile(const std::string& path, const char* what, Bytes& data, std::string& error);

/// Writes `data` to `path` through a temporary file beside it, renamed at the end, so that the
/// path holds either its previous content or the whole new one. On failure, says why.
bool writeFileWhole(const std::string& path, const Bytes& data, std::string& error);

/// The file name of a UTF-8 path, in UTF-8.
std::string fileNameOf(const std::string& path);

}  // namespace koru::pack
