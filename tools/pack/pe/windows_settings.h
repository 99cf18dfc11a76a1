// Entries of the application manifest's windowsSettings: the code page and the DPI awareness
// koru-pack can ask for.
#pragma once

#include <string>

namespace koru::pack {

/// activeCodePage UTF-8: the process's ANSI code page becomes UTF-8 (65001).
extern const char kUtf8CodePageSetting[];
/// dpiAware and dpiAwareness: per-monitor (v2) DPI awareness, so windows are not scaled up blurred.
extern const char kPerMonitorDpiSettings[];

/// The manifest with `settings` (one or more elements, each with its own namespace) added to its
/// windowsSettings, which is made (inside an application element) when there is none; false
/// when the manifest has no assembly element to hold it.
bool addWindowsSettings(std::string& manifest, const std::string& settings);

}  // namespace koru::pack
