// The main settings read: fills the launcher's settings members (LaunchSettings) during prepare.
#pragma once

#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

inline constexpr TextView kSectionProduct = u"Product Information";
inline constexpr TextView kSectionRuntime = u"Java Runtime Environment";
inline constexpr TextView kSectionApplication = u"Application";
inline constexpr TextView kSectionClassPath = u"Class Path";

/// Whether a yes-flag text is on: "Yes" ignoring ASCII case.
bool isYes(TextView text);

/// Splits a "Main Class" text into the module and the class's internal name (dots become
/// slashes). Only module/package.Class names a module: a named module holds no class outside a
/// package, so a text whose part after its only "/" has no "." (app/Main) or that has several
/// "/" (com/example/Main) is a class name, as it always was.
void splitMainClass(TextView text, Text& mainModule, Text& mainClassName);

/// The seconds of a "Splash Time Limit" text: a whole number of 1 to 600 written in ASCII
/// digits alone; any other text (empty, 0, signed, blanks, beyond 600) gives the default.
uint32_t splashTimeLimitSeconds(TextView text);

/// Reads every setting of the main reader into `values`. False when the settings file has
/// no name, or when "Main Class" is empty (text 210 is reported).
bool readLauncherSettings(LaunchSettings& values);

}  // namespace koru
