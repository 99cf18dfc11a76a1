// The version of an installed runtime, as today's installers record it: the JAVA_VERSION line
// of the home's "release" file, or the version subkey's name ("17", "21.0.1.12", "zulu-17",
// "jdk-17", "8.0.392.8"), put into the four parts the launcher compares.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "settings/jre_version.h"
#include "support/text.h"

namespace koru {

/// How much of a "release" file is read; real ones hold a few hundred bytes.
inline constexpr size_t kReleaseFilePrefix = 64 * 1024;

/// The value of the JAVA_VERSION line in the text of a "release" file, without its quotes and
/// blanks; empty when there is none. `complete` tells whether `bytes` is the whole file: when
/// it is only a prefix, a last line without its line end may be cut and is not taken.
Text releaseJavaVersion(const std::vector<uint8_t>& bytes, bool complete);

/// The JAVA_VERSION of home + "release" (`home` ends with a backslash); empty when the file is
/// missing or names no version.
Text readReleaseJavaVersion(TextView home);

/// The version home + "release" names, in the four parts; 0.0.0.0 when it names none.
JreVersion releaseVersion(TextView home);

/// A runtime's version text in the launcher's four parts: 17.0.2 is 17.0.2.0, 21-ea is 21, and
/// the Java 8 era's numbering is kept, so that 1.8.0_392, 8.0.392.8 and zulu-8 compare as
/// 1.8.0.392, 1.8.0.392 and 1.8. False, with 0.0.0.0, when the text holds no version.
bool runtimeVersion(TextView text, JreVersion& version);

}  // namespace koru
