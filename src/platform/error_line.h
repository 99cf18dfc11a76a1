// The console error line: every expected failure of a launch is reported here, once.
#pragma once

#include <initializer_list>

#include "support/text.h"

namespace koru {

/// Writes "Error: <message> \n" to standard output as one line of narrow text; the GUI
/// launcher also shows the message in a box where a user can see one (showErrorBox).
void reportError(TextView message);

/// Formats `format` (a text from loadMessage) and reports the result through reportError.
void reportFormattedError(TextView format, std::initializer_list<FormatArgument> arguments);

}  // namespace koru
