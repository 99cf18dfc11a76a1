// The settings the runtime search reads and the runtime it fills, held together as the
// launcher holds them, for the search's tests.
#pragma once

#include "runtime/chosen_runtime.h"
#include "runtime/runtime_search.h"
#include "settings/launch_settings.h"

namespace koru {

struct SearchSubject : LaunchSettings, ChosenRuntime {
  bool locateJavaRuntime(const CandidateObserver& observer = CandidateObserver()) {
    return koru::locateJavaRuntime(*this, *this, observer);
  }
};

}  // namespace koru
