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

/// Reads every setting of the main reader into `values`. False when the settings file has
/// no name, or when "Main Class" is empty (text 210 is reported).
bool readLauncherSettings(LaunchSettings& values);

}  // namespace koru
