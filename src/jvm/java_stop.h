// Asking the Java program to stop: the static stop() of the main class, called from a thread
// of the caller's own.
#pragma once

#include "jvm/jvm_session.h"
#include "settings/launch_settings.h"

namespace koru {

/// Attaches the calling thread to the JVM, calls the main class's static stop() when it has
/// one, describes an exception it leaves, and detaches again (except with IBM runtimes
/// accepted, whose threads end attached). Does nothing without a JVM, before it exists as
/// after it has been destroyed.
void callJavaStop(const LaunchSettings& settings, SharedJvm& jvm);

}  // namespace koru
