#include <cstdlib>
#include <new>
// Declares the standard library's __throw_* helpers, which are defined here.
#include <bits/functexcept.h>

#include "support/failure.h"
#include "support/win/windows.h"

namespace koru {

namespace {
constexpr DWORD kStatusNoMemory = 0xC0000017;
constexpr DWORD kStatusIllegalInstruction = 0xC000001D;

[[noreturn]] void raiseNonContinuable(DWORD status) {
  RaiseException(status, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  // A non-continuable exception never returns; should a debugger force it, end here.
  TerminateProcess(GetCurrentProcess(), status);
  __builtin_unreachable();
}

void onAllocationFailure() { raiseNonContinuable(kStatusNoMemory); }

// Storage for operator new: the new-handler runs while it can make room; without one, the
// failure ends the process as exhausted memory does everywhere else.
void* allocate(size_t size) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* block = std::malloc(size)) return block;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) raiseLauncherError(kErrorOutOfMemory);
    handler();
  }
}
}  // namespace

void raiseLauncherError(uint32_t code) {
  raiseNonContinuable(code == kErrorOutOfMemory ? kStatusNoMemory : kStatusIllegalInstruction);
}

void installAllocationFailureHandler() { std::set_new_handler(onAllocationFailure); }

}  // namespace koru

// The launcher is built without C++ exceptions. Allocation and the standard library's own
// failures (the __throw_* helpers its containers call) end the process as the text layer's
// fatal failures do, so no exception runtime is linked in and nothing could ever catch them.
void* operator new(size_t size) { return koru::allocate(size); }
void* operator new[](size_t size) { return koru::allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return koru::allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return koru::allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace std {
void __throw_bad_alloc() { koru::raiseLauncherError(koru::kErrorOutOfMemory); }
void __throw_bad_array_new_length() { koru::raiseLauncherError(koru::kErrorOutOfMemory); }
// A null text pointer handed to a string.
void __throw_logic_error(const char*) { koru::raiseLauncherError(koru::kErrorFail); }
void __throw_length_error(const char*) { koru::raiseLauncherError(koru::kErrorInvalidArgument); }
void __throw_out_of_range(const char*) { koru::raiseLauncherError(koru::kErrorInvalidArgument); }
void __throw_out_of_range_fmt(const char*, ...) {
  koru::raiseLauncherError(koru::kErrorInvalidArgument);
}
void __throw_invalid_argument(const char*) { koru::raiseLauncherError(koru::kErrorInvalidArgument); }
void __throw_bad_function_call() { koru::raiseLauncherError(koru::kErrorFail); }
}  // namespace std
