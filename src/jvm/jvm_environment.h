// The environment the Java side sees: KORU_JVM_PATH, KORU_JVM_HOME, Path and
// java.library.path.
#pragma once

#include "jvm/jvm_options.h"
#include "runtime/chosen_runtime.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// Publishes the runtime location, adds "-Djava.library.path=" as the first JVM option when
/// "Library Path" is set, and puts the runtime's bin folder at the end of Path. Environment
/// references are expanded in "Library Path" and "System Path" only; the previous Path and the
/// folders derived from real paths go in as they are.
/// The composed library path replaces "Library Path" in `settings`; the option holds the forms
/// the JVM can open (pathListForJvm). False, after the error line, when a folder koru adds cannot
/// be given to the JVM.
bool prepareEnvironment(LaunchSettings& settings, const ChosenRuntime& runtime,
                        JvmInvocation& invocation);

/// Sets KORU_JVM_PATH to the library path and KORU_JVM_HOME to its Java home.
void publishJvmLocation(TextView jvmLibraryPath);

/// The Java home of a JVM library path, ending with a backslash (C:\J\bin\server\jvm.dll gives
/// C:\J\).
Text runtimeHomeFolder(TextView jvmLibraryPath);

}  // namespace koru
