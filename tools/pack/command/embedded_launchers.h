// The two launchers koru-pack carries inside itself: koru.exe and koruw.exe of the same build.
#pragma once

#include "command/pack_command.h"

namespace koru::pack {

/// Copies of the console and the GUI launcher.
Launchers embeddedLaunchers();

}  // namespace koru::pack
