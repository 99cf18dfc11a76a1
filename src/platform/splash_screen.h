// The splash screen: the image a packaged executable may carry, shown from the start of the
// launch until the program shows a window of its own. The launcher starts it; whatever must not
// appear under it (an error line or box, a dialog) or ends the run closes it first. The window
// itself is built in ui/ (splash_screen_win.cpp); the native build has a stand-in that shows
// nothing.
#pragma once

#include <cstdint>

namespace koru {

/// Shows the splash image the executable carries (ui/splash_resource.h), on a thread of its
/// own, and returns at once. Without such an image it does nothing, and it touches nothing
/// but the executable's resources to find that out. The splash goes away by itself when
/// another visible top-level window of the process appears, or after `timeLimitSeconds`. An
/// image that cannot be shown (damaged, beyond the limits, no desktop) is ignored silently.
/// Called once, by the entry thread.
void startSplashScreen(uint32_t timeLimitSeconds);

/// Takes the splash screen down and returns once it is gone, or once it is certain never to
/// show. Does nothing when none was started or it has gone already. Any thread, any number of
/// times.
void closeSplashScreen();

}  // namespace koru
