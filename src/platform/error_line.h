// The console error line: every expected failure of a launch is reported here, once.
#pragma once

#include <initializer_list>

#include "platform/platform.h"
#include "support/text.h"

namespace koru {

/// Writes "Error: <message> \n" to standard output as one line of narrow text; the GUI
/// launcher also shows the message in a box where a user can see one (showErrorBox).
void reportError(TextView message);

/// Whether an error box would reach a user: only the GUI-subsystem launcher shows one, and only
/// in a user's session (not session 0, where services run) on a window station shown on a
/// screen. A box blocks until someone closes it, so where either cannot be read, none is shown.
bool errorBoxCanBeSeen(const ErrorBoxContext& context);

/// Shows the message in the GUI launcher's box alone, where a user can see one; no console
/// line. For what the console launcher leaves to others to print.
void reportInBox(TextView message);

/// Formats `format` (a text from loadMessage) and reports the result through reportError.
void reportFormattedError(TextView format, std::initializer_list<FormatArgument> arguments);

}  // namespace koru
