// The launch trace: with KORU_LOG set, one line per step of the launch (the settings read and
// where each value came from, the runtimes looked at, what reached the JVM, how the run ended),
// for finding out why a program does not start. Off, it writes nothing and converts nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "support/text.h"

namespace koru {

struct TraceOutput;

/// One piece of a trace line: text, narrow text in the thread's ANSI code page, or a number.
/// A piece only refers to its value; it is turned into text when the line is written.
class TracePiece {
 public:
  TracePiece(TextView text) : kind_(Kind::text), text_(text) {}
  TracePiece(const Text& text) : kind_(Kind::text), text_(text) {}
  TracePiece(const char16_t* text) : kind_(Kind::text), text_(text) {}
  TracePiece(const NarrowText& text) : kind_(Kind::narrow), narrow_(text.view()) {}
  TracePiece(const char* text) : kind_(Kind::narrow), narrow_(text) {}
  template <class Number, std::enable_if_t<std::is_integral_v<Number>, int> = 0>
  TracePiece(Number number)
      : kind_(std::is_signed_v<Number> ? Kind::signedNumber : Kind::unsignedNumber),
        number_(static_cast<uint64_t>(number)) {}

  void appendTo(Text& line) const;

 private:
  enum class Kind { text, narrow, signedNumber, unsignedNumber };
  Kind kind_;
  TextView text_;
  std::string_view narrow_;
  uint64_t number_ = 0;
};

/// A trace that writes to standard error or appends to a file. Lines may come from any thread:
/// each goes out with one write, so lines never mix.
class LaunchTrace {
 public:
  LaunchTrace() = default;
  ~LaunchTrace();
  LaunchTrace(const LaunchTrace&) = delete;
  LaunchTrace& operator=(const LaunchTrace&) = delete;

  /// Starts tracing: "1" to standard error, any other text to that file (appended to, created
  /// when missing); empty text leaves the trace off, and so does an output that cannot be
  /// opened, silently. Writes koru's version, then the executable's path.
  void start(TextView target);

  bool on() const { return output_ != nullptr; }

  /// Writes one line: the milliseconds since start, then the pieces, then CR LF.
  void line(std::initializer_list<TracePiece> pieces);

  /// Remembers what is ending the run (a literal), for the end line; the last one noted counts.
  void noteEnding(const char16_t* what) { ending_.store(what); }

  /// The end line: the exit status and what ended the run: `reason`, or when that is null the
  /// one noted last.
  void end(int64_t status, const char16_t* reason);

 private:
  TraceOutput* output_ = nullptr;
  uint64_t startedAt_ = 0;
  std::atomic<const char16_t*> ending_{nullptr};
};

/// The process's trace. It is never destroyed: the JVM's threads may still write to it while
/// the process ends.
LaunchTrace& launchTrace();

/// Starts the process's trace as the environment variable KORU_LOG says.
void startLaunchTrace();

/// Whether the process's trace is on; a step that must compute something only for its line
/// asks this first.
inline bool tracing() { return launchTrace().on(); }

/// One line of the process's trace; while it is off nothing is converted or written.
inline void trace(std::initializer_list<TracePiece> pieces) {
  LaunchTrace& process = launchTrace();
  if (process.on()) process.line(pieces);
}

inline void traceEnding(const char16_t* what) { launchTrace().noteEnding(what); }

}  // namespace koru
