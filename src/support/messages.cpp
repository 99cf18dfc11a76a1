/*
 * Looks message ids up in one constant table of UTF-16 literals and copies out the matching text.
 * formatMessage then hands that text to formatText as its format, so the table's placeholders take
 * the caller's arguments by position. No state is kept between calls.
 */
#include "support/messages.h"

#include "support/failure.h"

namespace koru {

namespace {

// Each text points into a string literal with static storage, so the table needs no construction
// at start-up and can be copied from at any time.
struct MessageEntry {
  MessageId id;
  const char16_t* text;
};

// English (United States), the only language of the table, keyed by the ids of messages.h.
constexpr MessageEntry kMessages[] = {
    {kWindowsException, u"Windows exception: %s (errno = %d).\n"},
    {kJniExceptionReason, u"JNI exception: %s\nReason: %s.\n"},
    {kComError, u"COM error: %s (errno = %d).\n"},
    {kJniException, u"JNI exception: %s.\n"},
    {kJreNotFoundServer,
     u"The Java Runtime Environment (JRE) was not found. Please  download and install a JRE "
     u"with a server JVM (%s) from:"},
    {kJreNotFound,
     u"The Java Runtime Environment (JRE) was not found. Please  download and install a JRE "
     u"(%s) from:"},
    {kModulePathFailed, u"failed to get the module path"},
    {kClassPathMissing, u"Java Class Path was not specified in INI file."},
    {kMainClassMissing, u"Main class was not specified in INI file."},
    {kMainClassLoadFailed, u"Failed to load Main Class: %s.\n"},
    {kCreateJavaVmMissing, u"cannot find CreateJavaVM JNI"},
    {kCreateJvmFailed, u"failed to create the Java VM"},
    {kBrowseForJre, u"Browse for JRE folder"},
    {kMainClassNotFound, u"Could not find the main class %s.\n"},
    {kMainMethodNotFound, u"No main method found in specified class.\n"},
    {kLatestVersion, u"latest version"},
    {kMaximumVersion, u"maximum version %s"},
    {kMinimumVersion, u"minimum version %s"},
    {kExactVersion, u"version %s is required"},
    {kVersionBetween, u"version between %s and %s"},
    {kJvmLibraryLoadFailed, u"Failed to load Java VM library: %s (errno = %d).\n"},
    {kInitializeFailed, u"failed to initialize"},
    {kInitializeModuleFailed, u"failed to initialize module"},
    {kJniReasonUnknown, u"unknown"},
    {kJniReasonDetached, u"thread detached from VM"},
    {kJniReasonVersion, u"JNI version error"},
    {kJniReasonNoMemory, u"not enough memory"},
    {kJniReasonExists, u"VM already created"},
    {kJniReasonInvalid, u"invalid arguments"},
    {kJvmLibraryWrongArchitecture,
     u"Cannot load Java VM library: %s is built for %s; only x64 and x86 libraries can be "
     u"used.\n"},
    {kMainModuleNeedsJava9,
     u"The main class is in module %s, which needs Java 9 or later; the Java runtime found is "
     u"older.\n"},
};

}  // namespace

Text loadMessage(uint16_t id) {
  // A linear scan of a small table; ids outside the enum's range, such as 201 or 233, match
  // nothing and reach the empty result.
  for (const MessageEntry& entry : kMessages) {
    if (entry.id == id) return Text(entry.text);
  }
  return Text();
}

Text formatMessage(uint16_t id, std::initializer_list<FormatArgument> arguments) {
  Text format = loadMessage(id);
  // Every table text is non-empty, so only an unknown id gets here; ending the process keeps a
  // wrong id from silently formatting an empty message.
  if (format.empty()) raiseLauncherError(kErrorFail);
  return formatText(format, arguments);
}

}  // namespace koru
