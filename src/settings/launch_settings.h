// What the main settings read of prepare finds: the launcher's settings members, as one value.
#pragma once

#include "settings/jre_version.h"
#include "settings/runtime_choice.h"
#include "support/text.h"

namespace koru {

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
  bool failureCheck = false;
  bool overrideWorkingDir = false;
  Text systemPath;
  Text libraryPath;
  Text pairProduct;
  bool pairReturnCode = false;
  Text downloadUrl;
  /// "Startup Cache" is `auto`: the JVM keeps its class data in a cache of the user's.
  bool startupCache = false;
};

}  // namespace koru
