// The runtime the search chose.
#pragma once

#include "settings/jre_version.h"
#include "support/text.h"

namespace koru {

/// Filled by locateJavaRuntime: the JVM library to load, the Java home it belongs to, the
/// runtime's version, and whether the paired product hosts it instead of this process (a
/// 32-bit runtime, which only the paired product can host).
struct ChosenRuntime {
  Text jvmLibraryPath;
  /// The folder the library was found in as a Java home; ends with a backslash.
  Text javaHome;
  /// From the registry key that named the home, else from the home's "release" file; 0.0.0.0
  /// when neither tells it.
  JreVersion version;
  bool handOverToPairedProduct = false;
};

}  // namespace koru
