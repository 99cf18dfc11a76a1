// Probing a Java home (a folder path ending with a backslash) for its JVM library.
#pragma once

#include <cstdint>

#include "runtime/runtime_candidate.h"
#include "settings/runtime_choice.h"
#include "support/text.h"

namespace koru {

/// Whether home + "bin\java.dll" exists.
bool isJavaHome(TextView home);

/// The JVM library inside `home` usable with `type`, or empty. `server` is set to whether the
/// library found is the server VM; it is left unchanged when nothing is found.
Text findJvmLibrary(TextView home, JvmType type, bool& server);

/// Fills the candidate's library for `type`, its server mark and the library's machine from
/// its Java home; the library is empty when the home holds none for `type`.
void probeJavaHome(JvmType type, RuntimeCandidate& candidate);

/// The machines a JVM library may be built for here: x64 is hosted by this process, x86 only by
/// the paired product.
inline constexpr uint16_t kMachineX64 = 0x8664;
inline constexpr uint16_t kMachineX86 = 0x014C;
inline constexpr uint16_t kMachineArm64 = 0xAA64;

/// The machine field of the PE image `path`, or 0 when the file is no PE image that can be
/// read. The header is read from the file itself; no library is loaded for it.
uint16_t imageMachine(TextView path);

/// Whether a library of `machine` can be loaded at all: x64, x86, or an image whose machine
/// could not be read (the loader then says what is wrong with it).
bool isLoadableMachine(uint16_t machine);

/// The architecture's name for messages: "ARM64", "x86", or "machine 0x1C4".
Text machineName(uint16_t machine);

}  // namespace koru
