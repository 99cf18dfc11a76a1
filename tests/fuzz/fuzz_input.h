// What every fuzz target shares: the input read as text, cut into fields, a scratch folder, and
// a check that ends the run as a finding when an invariant fails.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/text.h"

namespace koru::fuzz {

/// The input as text: bytes read as UTF-8 by the lenient reader, which takes any byte sequence
/// and yields every UTF-16 unit (NUL, lone surrogates) from some input.
inline Text inputText(const uint8_t* data, size_t size) {
  return fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
}

/// The input cut into fields at each byte 0x01 (so that seed files stay plain text); missing
/// fields are empty.
class Fields {
 public:
  Fields(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  std::string_view nextBytes() {
    size_t end = rest_.find('\x01');
    std::string_view field = rest_.substr(0, end);
    rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
    return field;
  }
  Text next() { return fromUtf8(nextBytes()); }
  /// A number from the next field's bytes (little-endian, up to 8 of them).
  uint64_t nextNumber() {
    uint64_t value = 0;
    std::string_view bytes = nextBytes();
    for (size_t i = 0; i < bytes.size() && i < 8; ++i) {
      value |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return value;
  }

 private:
  std::string_view rest_;
};

/// A folder of this process's own, made once, in the launcher's backslash form and as the
/// native file system sees it.
struct ScratchFolder {
  std::string native;
  Text path;
};
inline const ScratchFolder& scratchFolder() {
  static const ScratchFolder folder = [] {
    char pattern[] = "/tmp/koru-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    ScratchFolder made;
    made.native = pattern;
    made.path = replaced(fromUtf8(made.native), u'/', u'\\');
    return made;
  }();
  return folder;
}

/// Standard output holds the launcher's error lines; they would drown libFuzzer's report.
inline void silenceStandardOutput() {
  FILE* null = fopen("/dev/null", "w");
  if (null != nullptr) dup2(fileno(null), 1);
}

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  abort();
}

}  // namespace koru::fuzz

#define KORU_FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::koru::fuzz::fail(#condition, __FILE__, __LINE__))
