/*
 * Trims the process command line, splits it into arguments, and appends every argument after the
 * first, the program name, to the invocation.
 */
#include "launcher/java_launcher.h"
#include "platform/platform.h"
#include "support/text.h"

namespace koru {

void JavaLauncher::parseCommandLine() {
  TextList tokens = splitArguments(trimmed(processCommandLine()));
  if (tokens.empty()) return;
  invocation.arguments.insert(invocation.arguments.end(), tokens.begin() + 1, tokens.end());
}

}  // namespace koru
