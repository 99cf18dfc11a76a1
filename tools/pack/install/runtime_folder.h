// The Java runtime that koru-pack ships beside an executable: checked to be one for 64-bit
// Windows, copied into the private runtime folder the launcher looks for, and put in place of
// an earlier one in a single step.
#pragma once

#include <string>

#include "bytes.h"

namespace koru::pack {

/// The folder beside the executable that the launcher takes as its private runtime.
inline constexpr const char* kPrivateRuntimeFolder = "jre64";

/// What a PE image's machine field names: "x64", "32-bit x86", "ARM64", ...
std::string peMachineName(uint16_t machine);

/// Whether `folder` is a Java runtime for 64-bit Windows: bin/java.dll, and bin/server/jvm.dll
/// or bin/client/jvm.dll, an x64 image. On failure, says what is wrong in `error`.
bool checkWindowsRuntime(const std::string& folder, std::string& error);

/// A copy of a runtime made beside its final place, under a temporary name. Removed on
/// destruction unless `commit` moved it into place.
class StagedRuntime {
 public:
  StagedRuntime() = default;
  StagedRuntime(const StagedRuntime&) = delete;
  StagedRuntime& operator=(const StagedRuntime&) = delete;
  ~StagedRuntime();

  /// Copies the files of `source` into a temporary folder beside `target`. Regular files and
  /// folders only (symbolic links are followed); modification times are kept; folders, .exe
  /// and .dll files get rwxr-xr-x, other files rw-r--r--. On failure nothing is left behind.
  bool stage(const std::string& source, const std::string& target, std::string& error);

  /// Puts the copy at the target: an earlier folder there is renamed aside, the copy renamed
  /// into its place and the earlier one removed. The target holds either the old runtime or the
  /// whole new one, never a mix.
  bool commit(std::string& error);

 private:
  std::string staged_, target_;
};

}  // namespace koru::pack
