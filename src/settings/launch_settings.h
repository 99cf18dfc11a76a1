// What the main settings read of prepare finds: the launcher's settings members, as one value.
#pragma once

#include <cstdint>

#include "settings/jre_version.h"
#include "settings/runtime_choice.h"
#include "support/text.h"

namespace koru {

/// The seconds the splash screen stays at most when "Splash Time Limit" gives no usable value.
inline constexpr uint32_t kDefaultSplashTimeLimit = 30;

/// Filled by readLauncherSettings. The steps after it only read these values, except that the
/// JVM environment step replaces the library path with the one it composes.
struct LaunchSettings {
  Text productCode;
  Text productName;
  JreVersion minimumVersion;
  JreVersion maximumVersion;
  bool serviceMode = false;
  bool omitServiceName = false;
  TextList preferredVersions;
  Text jrePath;
  JvmType jvmType = kJvmClient;
  JvmSource jvmSource;
  VmProvider vmProvider;
  Text mainClassName;
  /// The module a "Main Class" of the form module/package.Class names; empty for a main class
  /// on the class path.
  Text mainModule;
  bool failureCheck = false;
  bool overrideWorkingDir = false;
  Text systemPath;
  Text libraryPath;
  Text pairProduct;
  bool pairReturnCode = false;
  Text downloadUrl;
  /// "Startup Cache" is `auto`: the JVM keeps its class data in a cache of the user's.
  bool startupCache = false;
  /// "Virtual Machine Parameters" of the per-user settings file, applied after the main ones.
  Text userVmParameters;
  /// "Splash Time Limit": the longest the splash screen stays, in whole seconds.
  uint32_t splashTimeLimit = kDefaultSplashTimeLimit;
};

}  // namespace koru
