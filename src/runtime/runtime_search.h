// The runtime search order: "JRE Path", the private runtime folder, the registry, the dialog.
#pragma once

#include "runtime/chosen_runtime.h"
#include "runtime/runtime_candidate.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// The Java home of the private runtime folder (the executable's folder, else its "jre64\"),
/// or empty when there is none.
Text findPrivateJavaHome();

/// Writes a folder chosen in the runtime-not-found dialog as "JRE Path" into the per-user or
/// paired settings files; nothing is written without a paired product.
void storeChosenJrePath(const LaunchSettings& settings, TextView folder);

/// Fills `chosen` from "JRE Path", the private runtime folder, the registry or the user's pick
/// in the runtime-not-found dialog; false when no runtime can be had (the user cancelled the
/// dialog, or none could be shown) or when "JRE Path" or the private folder holds a library
/// of an architecture nothing here can host (reported). `observer`, when given, is told of
/// every runtime the search comes upon, in search order, with whether it was taken and why not.
bool locateJavaRuntime(const LaunchSettings& settings, ChosenRuntime& chosen,
                       const CandidateObserver& observer = CandidateObserver());

}  // namespace koru
