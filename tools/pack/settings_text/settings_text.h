// The built-in settings text of a packaged launcher, made from a settings file and the
// packer's options.
#pragma once

#include <string>
#include <vector>

#include "bytes.h"
#include "support/text.h"

namespace koru::pack {

/// Reads a settings file: UTF-8 (a byte-order mark is dropped) or, with its byte-order mark,
/// UTF-16LE; a zero character is refused, as the launcher's reading would end there. On
/// failure, says why in `error`.
bool decodeSettingsFile(const Bytes& file, Text& text, std::string& error);

/// An entry the packer puts into the built-in settings.
struct SettingsEntry {
  Text section, key, value;
};

/// The built-in settings text: `fileText` with every line end (CR LF, LF or a lone CR) made
/// CR LF, and `entries` placed where they win. The launcher's built-in table answers with the
/// first section of a name and its first entry of a key, matching exactly, so the entries of a
/// section are inserted, in their order, as the first lines of the first section of its name, or,
/// when the text has no such section, added at the end in a new one. Every other line stays.
Text makeBuiltInSettingsText(TextView fileText, const std::vector<SettingsEntry>& entries);

/// The text with the packer's fixed entries: "Embedded Jar" in "Application" becomes "Yes", and
/// `mainClass` (when not empty) "Main Class" in "Java Runtime Environment".
Text makeBuiltInSettingsText(TextView fileText, TextView mainClass);

/// Whether the launcher's built-in table, read from `fileText`, answers `key` of `section` with
/// a value that is not empty.
bool givesSetting(TextView fileText, TextView section, TextView key);

/// The text as UTF-16LE bytes, without a byte-order mark or terminating zero.
Bytes utf16leBytes(TextView text);

}  // namespace koru::pack
