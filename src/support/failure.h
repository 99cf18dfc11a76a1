// Fatal failures of the text and list layer. They end the process at once through the
// system's handling of an unhandled, non-continuable exception; nothing catches them.
#pragma once

#include <cstdint>

namespace koru {

inline constexpr uint32_t kErrorOutOfMemory = 0x8007000E;
inline constexpr uint32_t kErrorInvalidArgument = 0x80070057;
inline constexpr uint32_t kErrorFail = 0x80004005;

/// Raises the failure for an HRESULT-style code: STATUS_NO_MEMORY for kErrorOutOfMemory,
/// STATUS_ILLEGAL_INSTRUCTION for every other code. Does not return.
[[noreturn]] void raiseLauncherError(uint32_t code);

/// Makes a failed allocation anywhere end the process as kErrorOutOfMemory does.
void installAllocationFailureHandler();

}  // namespace koru
