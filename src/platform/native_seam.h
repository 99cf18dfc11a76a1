// Controls of the native stand-in of the platform seam, for the unit tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "support/text.h"

namespace koru::seam {

/// What queryModulePath answers; an empty text makes it fail with error 5.
void setModulePath(const Text& path);

/// What processCommandLine answers.
void setCommandLine(const Text& commandLine);

/// What totalPhysicalMemory and availableVirtualMemory answer.
void setMemory(uint64_t totalPhysical, uint64_t availableVirtual);

/// Whether isWindowsNt answers true (the default).
void setWindowsNt(bool nt);

/// A path in the launcher's backslash form as the native file system sees it.
std::string nativePath(TextView path);

/// How toJvmNarrow converts: UTF-8 (the default), or a single-byte code page holding only
/// U+0000 to U+00FF (each unit one byte), which fails on any other character.
enum class JvmCodePage { utf8, latin1 };
void setJvmCodePage(JvmCodePage codePage);

/// What shortPathName answers for `path`; a path never given has no short form. An empty
/// `shortPath` forgets every short name given before.
void setShortPathName(const Text& path, const Text& shortPath);

// --- Registry --------------------------------------------------------------------------------

/// Adds a key below HKEY_LOCAL_MACHINE (with its parents) to the in-memory registry of one view,
/// and a value to it when `valueName` is not empty. The value's data are raw UTF-16 units,
/// terminators included as given, so a test can write text with or without its NUL.
void addRegistryKey(TextView key, bool use32BitView, TextView valueName = u"",
                    const Text& data = Text());

/// The same below HKEY_CURRENT_USER (or HKEY_LOCAL_MACHINE). HKEY_CURRENT_USER is one tree seen
/// from both views, as its Software key is on 64-bit Windows.
void addRegistryKey(RegistryRoot root, TextView key, bool use32BitView, TextView valueName = u"",
                    const Text& data = Text());

/// Empties both views of both roots of the in-memory registry.
void clearRegistry();

// --- The launcher's own image ----------------------------------------------------------------

/// Adds a resource that ownResourceData finds (the first one added wins on repeats). The
/// stand-in matches the language exactly, without the system's language fallback.
void addOwnResource(uint16_t type, uint16_t name, uint16_t language, std::vector<uint8_t> data);

/// Removes every resource added by addOwnResource.
void clearOwnResources();

/// The console launcher (subsystem 3) in a user's session on a visible window station: what
/// errorBoxContext answers until setErrorBoxContext.
inline const ErrorBoxContext kConsoleLauncherContext{3, 1, kVisibleStation};

/// What errorBoxContext answers; the record of boxes starts empty again.
void setErrorBoxContext(const ErrorBoxContext& context);

struct ErrorBox {
  Text title;
  Text message;
};

/// The boxes showErrorBox has recorded (and answered true for), in order.
const std::vector<ErrorBox>& errorBoxes();

}  // namespace koru::seam
