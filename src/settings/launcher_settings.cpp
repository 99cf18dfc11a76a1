#include "settings/launcher_settings.h"

#include "platform/error_line.h"
#include "platform/platform.h"
#include "settings/jre_version.h"
#include "settings/settings_paths.h"
#include "settings/settings_store.h"
#include "support/messages.h"

namespace koru {

namespace {

struct VmProviderRow {
  TextView name;
  VmProvider flags;
};

// Looked up ignoring case, first match wins; an unlisted text keeps the launcher's defaults.
const VmProviderRow kVmProviders[] = {
    {u"jrockit", {{false, false}, {true, true}, {false, false}}},
    {u"ibm", {{false, false}, {false, false}, {true, true}}},
    {u"favor_sun", {{true, true}, {true, false}, {true, false}}},
    {u"favor_jrockit", {{true, false}, {true, true}, {true, false}}},
    {u"favor_ibm", {{true, false}, {true, false}, {true, true}}},
    {u"any", {{true, false}, {true, false}, {true, false}}},
};

void readVersionLimits(LayeredSettings& settings, LaunchSettings& values) {
  Text minimum = readSetting(settings, kSectionRuntime, u"Minimum Version");
  if (minimum == u"any") {
    values.minimumVersion = JreVersion::all(0);
  } else {
    // A text without a version reads as 0.0.0.0, whatever the fill.
    parseVersion(minimum, 0, values.minimumVersion);
  }
  Text maximum = readSetting(settings, kSectionRuntime, u"Maximum Version");
  if (maximum == u"any") {
    values.maximumVersion = JreVersion::all(kVersionOpenPart);
  } else {
    parseVersion(maximum, kVersionOpenPart, values.maximumVersion);
  }
}

// On NT-family systems, outside service mode, a per-user settings file that exists holds the
// only "JRE Path" there is: an empty value there is not looked up anywhere else.
Text readJrePath(LayeredSettings& settings, const LaunchSettings& values) {
  if (isWindowsNt() && !values.serviceMode) {
    Text perUserPath = ownPerUserSettingsFilePath(values, false);
    if (pathExists(perUserPath)) {
      IniSettingsStore perUser(perUserPath);
      return readSetting(perUser, kSectionRuntime, u"JRE Path");
    }
  }
  return readSetting(settings, kSectionRuntime, u"JRE Path");
}

void readJvmSource(LayeredSettings& settings, JvmSource& source) {
  Text text = readSetting(settings, kSectionRuntime, u"JVM Source");
  if (!text.empty()) source.searchBothKinds = text == u"favor_JRE" || text == u"favor_JDK";
  source.favourJdk = text.empty() || text == u"favor_JDK" || text == u"only_JDK";
  source.favourJre = text.empty() || text == u"favor_JRE" || text == u"only_JRE";
}

void readVmProvider(LayeredSettings& settings, VmProvider& provider) {
  Text text = readSetting(settings, kSectionRuntime, u"VM Provider");
  if (text.empty()) return;
  for (const VmProviderRow& row : kVmProviders) {
    if (equalsIgnoreCase(text, row.name)) {
      provider = row.flags;
      return;
    }
  }
}

}  // namespace

bool isYes(TextView text) { return equalsIgnoreCase(text, u"Yes"); }

bool readLauncherSettings(LaunchSettings& values) {
  Text path;
  if (!settingsFilePath(path)) return false;

  // The product's identity comes from the settings file alone: no built-in value, no append
  // section. One object serves both kinds of lookup, so the file is read once.
  LayeredSettings settings(path);
  values.productCode = settings.fileValue(kSectionProduct, u"Product Code");
  values.productName = settings.fileValue(kSectionProduct, u"Product Name");

  fillBuiltInSettings(settings);

  readVersionLimits(settings, values);

  values.serviceMode =
      readSetting(settings, kSectionApplication, u"Application Type") == u"service";
  if (values.serviceMode) {
    values.omitServiceName =
        !readSetting(settings, kSectionApplication, u"Omit Service Name").empty();
  }

  values.preferredVersions =
      splitAtSeparator(readSetting(settings, kSectionRuntime, u"Preferred versions"), u";");

  values.jrePath = readJrePath(settings, values);

  Text jvmType = readSetting(settings, kSectionRuntime, u"JVM Type");
  values.jvmType = kJvmClient;
  if (jvmType == u"server") values.jvmType = kJvmServer;
  if (jvmType == u"favor_server") values.jvmType = kJvmFavorServer;

  readJvmSource(settings, values.jvmSource);
  readVmProvider(settings, values.vmProvider);

  Text mainClass = readSetting(settings, kSectionRuntime, u"Main Class");
  if (mainClass.empty()) {
    reportError(loadMessage(kMainClassMissing));
    return false;
  }
  values.mainClassName = replaced(mainClass, u'.', u'/');

  values.failureCheck = isYes(readSetting(settings, kSectionApplication, u"Failure Check"));
  values.overrideWorkingDir =
      isYes(readSetting(settings, kSectionApplication, u"Override WorkingDir"));
  values.systemPath = readSetting(settings, kSectionRuntime, u"System Path");
  values.libraryPath = readSetting(settings, kSectionRuntime, u"Library Path");
  values.pairProduct = readSetting(settings, kSectionApplication, u"Pair Product");
  values.pairReturnCode = isYes(readSetting(settings, kSectionApplication, u"Pair Return Code"));
  // The page the runtime-not-found dialog links to, when the default one does not offer the
  // versions the application needs.
  values.downloadUrl = readSetting(settings, kSectionRuntime, u"Download URL");
  values.startupCache =
      equalsIgnoreCase(readSetting(settings, kSectionRuntime, u"Startup Cache"), u"auto");
  return true;
}

}  // namespace koru
