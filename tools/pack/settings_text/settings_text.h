// The built-in settings text of a packaged launcher, made from a settings file and the
// packer's options.
#pragma once

#include <string>

#include "bytes.h"
#include "support/text.h"

namespace koru::pack {

/// Reads a settings file: UTF-8 (a byte-order mark is dropped) or, with its byte-order mark,
/// UTF-16LE; a zero character is refused, as the launcher's reading would end there. On
/// failure, says why in `error`.
bool decodeSettingsFile(const Bytes& file, Text& text, std::string& error);

/// The built-in settings text: `fileText` with every line end (CR LF, LF or a lone CR) made
/// CR LF, and the entries the packer sets placed where they win. The launcher's built-in table
/// answers with the first section of a name and its first entry of a key, matching exactly, so
/// each entry is inserted as the first line of the first section of its name, or, when the text
/// has no such section, added at the end in a new one. Every other line of the file stays.
/// `mainClass` (when not empty) becomes "Main Class" in "Java Runtime Environment";
/// "Embedded Jar" in "Application" becomes "Yes".
Text makeBuiltInSettingsText(TextView fileText, TextView mainClass);

/// The text as UTF-16LE bytes, without a byte-order mark or terminating zero.
Bytes utf16leBytes(TextView text);

}  // namespace koru::pack
