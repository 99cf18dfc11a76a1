// The native build has no named kernel objects: every process runs as an ordinary instance.
#include "launcher/single_instance.h"

namespace koru {

class SingleInstanceObjects {};

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() = default;

bool SingleInstance::open(const LaunchSettings&, SharedJvm&, const TextList&) {
  active_ = false;
  return true;
}

void SingleInstance::signalReady() {}

uint32_t SingleInstance::waitForFirstInstance() { return 0; }

void SingleInstance::release() {}

}  // namespace koru
