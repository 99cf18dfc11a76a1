// The parts of a launch that the JVM steps read and fill, held together as the launcher holds
// them, for the JVM steps' tests.
#pragma once

#include "jvm/jvm_host.h"
#include "jvm/jvm_options.h"
#include "jvm/jvm_session.h"
#include "runtime/chosen_runtime.h"
#include "settings/launch_settings.h"

namespace koru {

struct LaunchParts : LaunchSettings, ChosenRuntime, JvmInvocation, JvmSession {
  JvmRun jvmRun() { return JvmRun{*this, *this, *this}; }
};

}  // namespace koru
