#pragma once

#include <cstdint>

namespace koru {

/// Receives the JVM's exit and abort hooks; the service host implements it.
class JvmExitListener {
 public:
  virtual ~JvmExitListener() = default;
  virtual void onJvmExit(int32_t code) = 0;
  virtual void onJvmAbort() = 0;
  /// The JVM exists and `javaVm` is set; called on the Java main thread before main. A stop
  /// request that came earlier waits for this (or for the end of the run).
  virtual void onJvmCreated() {}
};

}  // namespace koru
