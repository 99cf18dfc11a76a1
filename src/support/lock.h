// The lock the launcher's threads share. On Windows a slim reader/writer lock, taken only
// exclusively: it cannot fail, so neither std::mutex's error paths nor the thread library
// behind them end up in the launcher. Natively a std::mutex. Both suit std::lock_guard.
#pragma once

#include <mutex>  // std::lock_guard

#ifdef _WIN32
#include "support/win/windows.h"
#endif

namespace koru {

class Lock {
 public:
  Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

#ifdef _WIN32
  void lock() { AcquireSRWLockExclusive(&lock_); }
  void unlock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  friend class Condition;
  SRWLOCK lock_ = SRWLOCK_INIT;
#else
  void lock() { lock_.lock(); }
  void unlock() { lock_.unlock(); }

 private:
  std::mutex lock_;
#endif
};

#ifdef _WIN32
/// Threads that wait, holding a Lock, until the others make a condition true.
class Condition {
 public:
  Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  /// With `lock` held: releases it while waiting, and returns holding it once `ready()`
  /// answers true.
  template <class Ready>
  void wait(Lock& lock, Ready ready) {
    while (!ready()) SleepConditionVariableSRW(&condition_, &lock.lock_, INFINITE, 0);
  }
  void notifyAll() { WakeAllConditionVariable(&condition_); }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};
#endif

}  // namespace koru
