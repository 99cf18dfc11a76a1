#include "platform/error_line.h"

#include <cstdio>

#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "platform/splash_screen.h"
#include "support/paths.h"

namespace koru {

void reportError(TextView message) {
  // A failure ends the launch: the splash goes first, so that no box sits under it.
  closeSplashScreen();
  // The line is built whole and written with one call, which holds the stream's lock, so lines
  // from different threads never mix; the flush keeps the line ahead of anything the JVM writes
  // to the same handle afterwards. As with a C string, the message ends at a zero unit.
  Text line = u"Error: ";
  line += message.substr(0, message.find(u'\0'));
  line += u" \n";
  std::fputs(toNarrow(line).c_str(), stdout);
  std::fflush(stdout);
  trace({u"error line: ", message});
  traceEnding(u"an error line");
  // The GUI launcher has no console in which anyone would see the line (it still goes to any
  // standard output its starter gave it), so it also shows the message in a box.
  reportInBox(message);
}

void reportInBox(TextView message) {
  closeSplashScreen();
  // Where no box can be seen (the console launcher, a service) the line is the whole report.
  if (!errorBoxCanBeSeen(errorBoxContext())) return;
  // The box is titled with the executable's name, and has no use for the line ends that end
  // some messages.
  Text path;
  uint32_t error = 0;
  Text title = queryModulePath(path, error) ? afterLastBackslash(path) : Text();
  TextView shown = message;
  while (!shown.empty() && shown.back() == u'\n') shown.remove_suffix(1);
  static_cast<void>(showErrorBox(title, shown));
}

bool errorBoxCanBeSeen(const ErrorBoxContext& context) {
  return context.subsystem == kGuiSubsystem && context.session.value_or(0) != 0 &&
         (context.stationFlags.value_or(0) & kVisibleStation) != 0;
}

void reportFormattedError(TextView format, std::initializer_list<FormatArgument> arguments) {
  reportError(formatText(format, arguments));
}

}  // namespace koru
