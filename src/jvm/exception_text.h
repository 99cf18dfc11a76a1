// Rendering an uncaught Java exception as the text printStackTrace prints.
#pragma once

#include <jni.h>

#include "support/text.h"

namespace koru {

/// The stack trace of `throwable` as printStackTrace prints it, or empty text when any step
/// fails. A pending exception is cleared for the rendering and pending again afterwards.
Text exceptionText(jthrowable throwable, JNIEnv* env);

/// How many lines of a stack trace an error line shows; "..." stands for the rest.
inline constexpr size_t kShownStackTraceLines = 20;

/// A rendered stack trace as a message shows it: its lines ended by "\n", the first
/// kShownStackTraceLines of them, and a last line "..." when there are more.
Text shownStackTrace(TextView text);

/// The first line of a rendered stack trace: the exception's class and message.
Text firstStackTraceLine(TextView text);

enum class StopDecision { stop, carryOn };

/// What to do after main ended with `throwable` while "Failure Check" is on: stop, after the
/// stack trace has been reported as the error line (and in the GUI launcher's box). When it
/// cannot be rendered, carry on: the JVM prints it as the thread detaches. The exception stays
/// pending either way.
StopDecision stopDecision(jthrowable throwable, JNIEnv* env);

/// After main ended with `throwable` while "Failure Check" is off: the GUI launcher shows the
/// exception's first line in its box, since a GUI program has nowhere else to show it; the
/// console launcher leaves the printing to the JVM. The trace gets the stack trace. The
/// exception stays pending.
void noticeUncaughtException(jthrowable throwable, JNIEnv* env);

}  // namespace koru
