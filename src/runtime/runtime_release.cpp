#include "runtime/runtime_release.h"

#include "platform/platform.h"

namespace koru {

namespace {

constexpr std::string_view kVersionKey = "JAVA_VERSION=";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value as written, without blanks around it and without one pair of quotes.
Text valueText(std::string_view value) {
  while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  Text text;
  for (char c : value) {
    // A version is plain ASCII; anything else makes the line no version at all.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return Text();
    text.push_back(static_cast<char16_t>(c));
  }
  return text;
}

}  // namespace

Text releaseJavaVersion(const std::vector<uint8_t>& bytes, bool complete) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      if (!complete) break;
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.substr(0, kVersionKey.size()) == kVersionKey) {
      return valueText(line.substr(kVersionKey.size()));
    }
    start = end + 1;
  }
  return Text();
}

Text readReleaseJavaVersion(TextView home) {
  std::vector<uint8_t> bytes;
  if (!readFileStart(Text(home) + u"release", kReleaseFilePrefix, bytes)) return Text();
  return releaseJavaVersion(bytes, bytes.size() < kReleaseFilePrefix);
}

JreVersion releaseVersion(TextView home) {
  JreVersion version;
  runtimeVersion(readReleaseJavaVersion(home), version);
  return version;
}

bool runtimeVersion(TextView text, JreVersion& version) {
  if (!parseVersion(text, 0, version)) return false;
  // Up to Java 8 the version was 1.<major>; installers of today name 8u392 8.0.392(.build).
  int32_t major = version.parts[0];
  if (major >= 2 && major <= 8) {
    version = JreVersion{{1, major, version.parts[1], version.parts[2]}};
  }
  return true;
}

}  // namespace koru
