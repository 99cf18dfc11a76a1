// Asking the Java program to stop: the static stop() of the main class, called from a thread
// of the caller's own.
#pragma once

#include "jvm/jvm_session.h"
#include "settings/launch_settings.h"

namespace koru {

/// Attaches the calling thread to the session's JVM, calls the main class's static stop()
/// when it has one, describes an exception it leaves, and detaches again (except with IBM
/// runtimes accepted, whose threads end attached). Does nothing without a JVM.
void callJavaStop(const LaunchSettings& settings, JvmSession& session);

}  // namespace koru
