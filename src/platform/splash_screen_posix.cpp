#include "platform/splash_screen.h"

namespace koru {

// The native build has no windows: its executables carry no splash image, so none shows.
void startSplashScreen(uint32_t) {}

void closeSplashScreen() {}

}  // namespace koru
