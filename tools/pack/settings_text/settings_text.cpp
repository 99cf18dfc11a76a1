/*
 * Turns a settings file's bytes into text and builds the launcher's built-in settings text from
 * it. decodeSettingsFile accepts UTF-16LE (with its byte-order mark) or UTF-8 (mark optional) and
 * refuses any zero unit. makeBuiltInSettingsText then makes every line end CR LF with
 * withCrLfLines, splits the text into lines, and calls setWinning once for each section named by
 * the packer's entries, so they come first in that section's first header. givesSetting reads text
 * the same way to tell whether a key would answer with a non-empty value, and utf16leBytes gives
 * the bytes to store.
 */
#include "settings_text/settings_text.h"

#include <algorithm>

#include "settings/section_header.h"

namespace koru::pack {

namespace {

// Lines of a text whose line ends are CR LF already.
TextList lines(TextView text) { return splitAtSeparator(text, u"\r\n"); }

// Inserts the entries of `section` as the first ones of the first section of that name, or
// adds the section at the end.
void setWinning(TextList& lineList, TextView section, const std::vector<SettingsEntry>& entries) {
  // Only this section's entries are taken, in the order they have in `entries`, so a caller's
  // order within a section is kept in the text.
  TextList entryLines;
  for (const SettingsEntry& entry : entries) {
    if (entry.section == section) entryLines.push_back(entry.key + u"=" + entry.value);
  }
  for (size_t index = 0; index < lineList.size(); ++index) {
    Text name;
    if (readSectionHeader(lineList[index], name) && name == section) {
      // Placing the entries right after the header puts them ahead of any line with the same key,
      // so the first-entry lookup answers with them; e.g. "Main Class=New" lands above the file's
      // "Main Class=Old", which stays.
      lineList.insert(lineList.begin() + static_cast<std::ptrdiff_t>(index) + 1, entryLines.begin(), entryLines.end());
      return;
    }
  }
  // No header of this name matched, so a new one goes at the very end, after every existing line.
  lineList.push_back(u"[" + Text(section) + u"]");
  lineList.insert(lineList.end(), entryLines.begin(), entryLines.end());
}

// The text with every line end made CR LF and a leading byte-order mark dropped.
Text withCrLfLines(TextView fileText) {
  Text normalized;
  for (size_t index = 0; index < fileText.size(); ++index) {
    char16_t unit = fileText[index];
    // A CR followed by LF is dropped here so the LF alone writes the single CR LF; "a\r\nb"
    // becomes "a\r\nb", not two line ends.
    if (unit == u'\r' && index + 1 < fileText.size() && fileText[index + 1] == u'\n') continue;  // the LF ends it
    if (unit == u'\r' || unit == u'\n') {
      normalized += u"\r\n";
    } else {
      normalized.push_back(unit);
    }
  }
  // Dropped only after normalizing; otherwise the mark would stay in the first line's text.
  if (!normalized.empty() && normalized[0] == u'\xFEFF') normalized.erase(0, 1);
  return normalized;
}

bool validUtf8(const Bytes& file, size_t from, size_t& badAt) {
  for (size_t i = from; i < file.size();) {
    uint8_t lead = file[i];
    // The lead byte's high bits give the number of continuation bytes; 4 marks a byte that cannot
    // lead, such as a continuation byte (10xxxxxx) or one of 11111xxx.
    size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 4;
    // C0 and C1 can only start overlong two-byte forms, bytes above F4 start values past U+10FFFF,
    // and the last test refuses a sequence that runs past the end; e.g. 'a', C3 gives i = 1, 1 + 1
    // >= 2, so badAt = 1.
    if (extra == 4 || lead == 0xC0 || lead == 0xC1 || lead > 0xF4 || (extra > 0 && i + extra >= file.size())) {
      badAt = i;
      return false;
    }
    // The lead's payload bits, then six more bits from each continuation byte; e.g. C3 A4 gives
    // 0x03 << 6 | 0x24 = 0xE4.
    uint32_t codePoint = extra == 0 ? lead : extra == 1 ? (lead & 0x1Fu) : extra == 2 ? (lead & 0x0Fu) : (lead & 0x07u);
    for (size_t next = 1; next <= extra; ++next) {
      if ((file[i + next] & 0xC0) != 0x80) {
        badAt = i;
        return false;
      }
      codePoint = codePoint << 6 | (file[i + next] & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if ((extra == 2 && codePoint < 0x800) || (extra == 3 && (codePoint < 0x10000 || codePoint > 0x10FFFF)) ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      // badAt always points at the sequence's lead byte, so the line reported is the one the
      // sequence starts on.
      badAt = i;
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// The launcher reads its built-in settings up to the first zero unit: whatever followed one,
// the packer's own entries included, would be lost without a word.
bool noZeroUnit(Text& text, std::string& error) {
  // Only the first zero matters: it is where the launcher's reading would stop.
  size_t zero = text.find(u'\0');
  if (zero == Text::npos) return true;
  size_t line = 1;
  for (size_t i = 0; i < zero; ++i) line += text[i] == u'\n' ? 1 : 0;
  error = "holds a zero character (line " + std::to_string(line) + ")";
  // Emptied so a caller never goes on with text that failed.
  text.clear();
  return false;
}

}  // namespace

bool decodeSettingsFile(const Bytes& file, Text& text, std::string& error) {
  text.clear();
  // The FF FE mark selects UTF-16LE; the odd size is refused before reading, so each read16 has
  // two bytes, and the loop starts at 2 to leave the mark out.
  if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE) {
    if (file.size() % 2 != 0) {
      error = "is UTF-16 text of an odd number of bytes";
      return false;
    }
    for (size_t i = 2; i < file.size(); i += 2) text.push_back(read16(file, i));
    return noZeroUnit(text, error);
  }
  // `from` skips the UTF-8 mark, so it is neither checked nor decoded.
  size_t from = file.size() >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF ? 3 : 0;
  size_t badAt = 0;
  if (!validUtf8(file, from, badAt)) {
    size_t line = 1;
    // Counts LF bytes before the bad sequence's lead, the same way noZeroUnit counts units.
    for (size_t i = 0; i < badAt; ++i) line += file[i] == '\n' ? 1 : 0;
    error = "is not UTF-8 text (line " + std::to_string(line) + "); save it as UTF-8";
    return false;
  }
  // fromUtf8 only ever gets bytes validUtf8 accepted.
  text = fromUtf8(std::string_view(reinterpret_cast<const char*>(file.data()) + from, file.size() - from));
  return noZeroUnit(text, error);
}

Text makeBuiltInSettingsText(TextView fileText, const std::vector<SettingsEntry>& entries) {
  TextList lineList = lines(withCrLfLines(fileText));
  // Each section once, in order of first appearance, so setWinning gets all of a section's entries
  // in one call; a call per entry would put later entries above earlier ones.
  TextList sections;
  for (const SettingsEntry& entry : entries) {
    if (std::find(sections.begin(), sections.end(), entry.section) == sections.end()) sections.push_back(entry.section);
  }
  // New sections are appended in this order; with an empty file, "Application" comes before "Java
  // Runtime Environment".
  for (const Text& section : sections) setWinning(lineList, section, entries);
  Text out;
  // Every line, the last one included, ends with CR LF; a file ending in "Cmd=c" without a line
  // end gets one.
  for (const Text& line : lineList) out += line + u"\r\n";
  return out;
}

Text makeBuiltInSettingsText(TextView fileText, TextView mainClass) {
  // The "Embedded Jar" entry is always set; "Main Class" only when a main class was given.
  std::vector<SettingsEntry> entries = {{u"Application", u"Embedded Jar", u"Yes"}};
  if (!mainClass.empty()) entries.push_back({u"Java Runtime Environment", u"Main Class", Text(mainClass)});
  return makeBuiltInSettingsText(fileText, entries);
}

bool givesSetting(TextView fileText, TextView section, TextView key) {
  bool inSection = false;
  // The same normalized lines makeBuiltInSettingsText uses, so CR, LF and CR LF files are read
  // alike.
  for (const Text& line : lines(withCrLfLines(fileText))) {
    Text name;
    if (readSectionHeader(line, name)) {
      // Reaching another header after the wanted section ends the search; later sections of the
      // same name are never read, matching where setWinning puts entries.
      if (inSection) return false;  // only the first section of the name is read
      inSection = name == section;
      continue;
    }
    size_t equals = line.find(u'=');
    // Lines without '=' are skipped; the key is the part before the first '=', compared after
    // trimmed.
    if (inSection && equals != Text::npos && trimmed(TextView(line).substr(0, equals)) == key) {
      // The first line with the key decides: an empty value gives false even if a later line
      // repeats the key with a value.
      return !trimmed(TextView(line).substr(equals + 1)).empty();
    }
  }
  return false;
}

Bytes utf16leBytes(TextView text) {
  Bytes out;
  appendUnits(out, text);
  return out;
}

}  // namespace koru::pack
