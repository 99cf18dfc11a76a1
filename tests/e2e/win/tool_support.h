// Files and text for the Windows-side test tools (runner, companion, the probes and the
// stand-in jvm.dll): UTF-8 and code-page conversions, whole files, and a module's own folder.
#pragma once

#include "support/win/windows.h"

#include <string>
#include <string_view>

namespace koru::e2e {

/// `wide` in a code page; a character the code page lacks becomes its default character.
std::string toCodePage(UINT codePage, std::wstring_view wide);
/// `narrow` read in a code page.
std::wstring fromCodePage(UINT codePage, std::string_view narrow);

inline std::string toUtf8(std::wstring_view wide) { return toCodePage(CP_UTF8, wide); }
inline std::wstring fromUtf8(std::string_view narrow) { return fromCodePage(CP_UTF8, narrow); }

/// Appends the file's bytes to `content`; false when it cannot be opened. Others may read and
/// write the file meanwhile.
bool readFile(const wchar_t* path, std::string& content);

/// Creates or replaces the file with `bytes`; false unless all of them were written.
bool writeFile(const wchar_t* path, std::string_view bytes);

/// The folder, with its trailing backslash, of the file `module` was loaded from (by default
/// the executable).
std::wstring moduleFolder(HMODULE module = nullptr);

}  // namespace koru::e2e
