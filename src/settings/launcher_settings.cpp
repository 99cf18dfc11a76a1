#include "settings/launcher_settings.h"

#include "platform/error_line.h"
#include "platform/launch_trace.h"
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

// The per-user settings file, read on NT-family systems outside service mode (a service runs
// under an account of its own) when it exists, and then from that file alone (no built-in value,
// no append section). It holds the only "JRE Path" there is, so an empty value there is not
// looked up anywhere else, and the user's own VM parameters, which are applied after the main
// ones so that a user's -Xmx2g wins without rights to change the main settings file.
void readPerUserSettings(LayeredSettings& settings, LaunchSettings& values) {
  Text perUserPath;
  if (isWindowsNt() && !values.serviceMode) perUserPath = ownPerUserSettingsFilePath(values, false);
  bool found = !perUserPath.empty() && pathExists(perUserPath);
  if (!perUserPath.empty()) trace({u"per-user settings file: ", perUserPath, found ? u" (found)" : u" (missing)"});
  if (!found) {
    values.jrePath = readSetting(settings, kSectionRuntime, u"JRE Path");
    return;
  }
  IniSettingsStore perUser(perUserPath);
  values.jrePath = readSetting(perUser, kSectionRuntime, u"JRE Path");
  if (!values.jrePath.empty()) traceSetting(kSectionRuntime, u"JRE Path", values.jrePath, u"per-user file");
  values.userVmParameters = readSetting(perUser, kSectionRuntime, u"Virtual Machine Parameters");
  if (!values.userVmParameters.empty()) {
    traceSetting(kSectionRuntime, u"Virtual Machine Parameters", values.userVmParameters, u"per-user file");
  }
}

// The product's identity: the settings file's value, else the built-in one (a packaged
// executable carries its identity inside), never an append section's.
Text readProductValue(LayeredSettings& settings, TextView key) {
  Text value = settings.fileValue(kSectionProduct, key);
  const char16_t* source = u"INI";
  if (value.empty()) {
    settings.SettingsOverlay::readValue(kSectionProduct, key, value);
    source = u"built-in";
  }
  if (!value.empty()) traceSetting(kSectionProduct, key, value, source);
  return value;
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

void splitMainClass(TextView text, Text& mainModule, Text& mainClassName) {
  size_t slash = text.find(u'/');
  bool modular = slash != TextView::npos && slash > 0 && text.find(u'/', slash + 1) == TextView::npos &&
                 text.find(u'.', slash + 1) != TextView::npos;
  mainModule = modular ? Text(text.substr(0, slash)) : Text();
  mainClassName = replaced(modular ? text.substr(slash + 1) : text, u'.', u'/');
}

uint32_t splashTimeLimitSeconds(TextView text) {
  constexpr uint32_t kLongest = 600;
  if (text.empty()) return kDefaultSplashTimeLimit;
  uint32_t seconds = 0;
  for (char16_t unit : text) {
    if (!isAsciiDigit(unit)) return kDefaultSplashTimeLimit;
    seconds = seconds * 10 + static_cast<uint32_t>(unit - u'0');
    if (seconds > kLongest) return kDefaultSplashTimeLimit;
  }
  return seconds == 0 ? kDefaultSplashTimeLimit : seconds;
}

bool readLauncherSettings(LaunchSettings& values) {
  Text path;
  if (!settingsFilePath(path)) return false;

  if (tracing()) trace({u"settings file: ", path, pathExists(path) ? u" (found)" : u" (missing)"});
  // One object serves the layered lookups and those of the file alone, so the file is read once.
  LayeredSettings settings(path);
  fillBuiltInSettings(settings);
  trace({u"built-in settings: ", settings.sections().empty() ? u"none" : u"present"});
  values.productCode = readProductValue(settings, u"Product Code");
  values.productName = readProductValue(settings, u"Product Name");

  readVersionLimits(settings, values);

  values.serviceMode =
      readSetting(settings, kSectionApplication, u"Application Type") == u"service";
  if (values.serviceMode) {
    values.omitServiceName =
        !readSetting(settings, kSectionApplication, u"Omit Service Name").empty();
  }

  values.preferredVersions =
      splitAtSeparator(readSetting(settings, kSectionRuntime, u"Preferred versions"), u";");

  readPerUserSettings(settings, values);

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
  splitMainClass(mainClass, values.mainModule, values.mainClassName);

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
  Text splashLimit = readSetting(settings, kSectionApplication, u"Splash Time Limit");
  values.splashTimeLimit = splashTimeLimitSeconds(splashLimit);
  if (!splashLimit.empty() && tracing()) {
    trace({u"splash time limit: ", values.splashTimeLimit, u" s"});
  }
  return true;
}

}  // namespace koru
