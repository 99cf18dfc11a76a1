#include "platform/launch_trace.h"

#include "platform/platform.h"
#include "support/version.h"

namespace koru {

void TracePiece::appendTo(Text& line) const {
  switch (kind_) {
    case Kind::text: line += text_; break;
    case Kind::narrow: line += fromNarrow(narrow_); break;
    case Kind::signedNumber: line += decimalText(static_cast<int64_t>(number_)); break;
    case Kind::unsignedNumber: line += decimalText(number_); break;
  }
}

LaunchTrace::~LaunchTrace() { closeTraceOutput(output_); }

void LaunchTrace::start(TextView target) {
  if (target.empty() || output_ != nullptr) return;
  // The trace must never stop a launch: an output that cannot be opened leaves it off.
  bool opened = target == u"1" ? openStandardErrorOutput(output_) : openAppendedFileOutput(target, output_);
  if (!opened) return;
  startedAt_ = steadyMilliseconds();
  line({u"koru " KORU_VERSION_TEXT});
  Text executable;
  uint32_t error = 0;
  if (queryModulePath(executable, error)) line({u"executable: ", executable});
}

void LaunchTrace::line(std::initializer_list<TracePiece> pieces) {
  if (output_ == nullptr) return;
  Text text = u"[koru ";
  text += decimalText(steadyMilliseconds() - startedAt_);
  text += u" ms] ";
  size_t at = text.size();
  for (const TracePiece& piece : pieces) piece.appendTo(text);
  // A value that spans lines (a message) stays on its one line.
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  for (at = text.find_first_of(u"\r\n", at); at != Text::npos; at = text.find_first_of(u"\r\n", at)) {
    size_t end = text.find_first_not_of(u"\r\n", at);
    text.replace(at, end - at, u" | ");
    at += 3;
  }
  text += u"\r\n";
  writeUtf8(output_, text);
}

void LaunchTrace::end(int64_t status, const char16_t* reason) {
  if (reason == nullptr) reason = ending_.load();
  line({u"end: exit status ", status, u", ", reason != nullptr ? reason : u"the launch ended"});
}

namespace {

// Made before main and never destroyed. (A function-local static would bring the run time's
// guard functions, and with them its exception support, into the launcher.)
LaunchTrace* const processTrace = new LaunchTrace();

}  // namespace

LaunchTrace& launchTrace() { return *processTrace; }

void startLaunchTrace() { launchTrace().start(environmentVariable(u"KORU_LOG")); }

}  // namespace koru
