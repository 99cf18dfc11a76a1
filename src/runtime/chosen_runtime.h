// The runtime the search chose.
#pragma once

#include "support/text.h"

namespace koru {

/// Filled by locateJavaRuntime: the JVM library to load, and whether the paired product hosts
/// it instead of this process (a 32-bit runtime, which only the paired product can host).
struct ChosenRuntime {
  Text jvmLibraryPath;
  bool handOverToPairedProduct = false;
};

}  // namespace koru
