#include "settings/profile_file.h"

#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace koru {

namespace {

// The profile functions' white space: tab, line feed, vertical tab, form feed, carriage return,
// the blank, and Ctrl-Z (an old end-of-file mark).
bool isProfileSpace(char16_t unit) {
  return (unit >= 0x09 && unit <= 0x0D) || unit == 0x1A || unit == u' ';
}

TextView trimmedProfileName(TextView text) {
  while (!text.empty() && isProfileSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isProfileSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Names and values are C strings to the profile functions: a zero unit in the file ends them.
Text upToZero(TextView text) { return Text(text.substr(0, text.find(u'\0'))); }

bool isLineEnd(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

}  // namespace

Text decodeProfileBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) ||
                            (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    bool bigEndian = bytes[0] == 0xFE;
    Text text;
    // An odd last byte is no unit.
    text.reserve(bytes.size() / 2 - 1);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      uint8_t first = bytes[i];
      uint8_t second = bytes[i + 1];
      text.push_back(static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
  }
  // An editor's UTF-8 byte-order mark makes the rest UTF-8, as the profile functions read it.
  if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    return fromUtf8Bytes(
        std::string_view(reinterpret_cast<const char*>(bytes.data()) + 3, bytes.size() - 3));
  }
  return fromSystemCodePage(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

ProfileFile::ProfileFile(TextView text) {
  sections_.push_back(Section{});
  Section* current = &sections_.back();
  const Entry* previous = nullptr;
  size_t next = 0;
  while (next < text.size()) {
    // A line ends at a run of carriage returns and line feeds, in any mix.
    size_t start = next;
    while (next < text.size() && !isLineEnd(text[next])) ++next;
    size_t end = next;
    while (next < text.size() && isLineEnd(text[next])) ++next;
    TextView line = trimmedProfileName(text.substr(start, end - start));
    if (line.empty()) continue;

    // A section header runs from "[" to the last "]" after it, and its name loses its blanks at
    // both ends; without a "]", the line is a key.
    if (line.front() == u'[') {
      size_t close = line.rfind(u']');
      if (close != TextView::npos && close > 0) {
        TextView name = trimmedProfileName(line.substr(1, close - 1));
        sections_.push_back(Section{upToZero(name), {}});
        current = &sections_.back();
        previous = nullptr;
        continue;
      }
    }

    Entry entry;
    size_t equals = line.find(u'=');
    if (equals == TextView::npos) {
      entry.name = upToZero(line);
    } else {
      TextView name = line.substr(0, equals);
      while (!name.empty() && isProfileSpace(name.back())) name.remove_suffix(1);
      TextView value = line.substr(equals + 1);
      while (!value.empty() && isProfileSpace(value.front())) value.remove_prefix(1);
      entry.name = upToZero(name);
      entry.value = upToZero(value);
      entry.hasValue = true;
    }
    // Of several lines in a row with an empty name, only the first is kept.
    if (!entry.name.empty() || previous == nullptr || !previous->name.empty()) {
      current->entries.push_back(std::move(entry));
      previous = &current->entries.back();
    }
  }
}

ProfileFile ProfileFile::read(TextView path) {
  std::vector<uint8_t> bytes;
  if (!readWholeFile(path, bytes) || bytes.empty()) return ProfileFile();
  return ProfileFile(decodeProfileBytes(bytes));
}

Text ProfileFile::readString(TextView section, TextView key, uint32_t size) const {
  TextView wantedSection = trimmedProfileName(section);
  TextView wantedKey = trimmedProfileName(key);
  TextView value;
  for (const Section& candidate : sections_) {
    if (!equalsIgnoreCase(candidate.name, wantedSection)) continue;
    // Only the first section of the name is searched.
    for (const Entry& entry : candidate.entries) {
      if (equalsIgnoreCase(entry.name, wantedKey)) {
        value = entry.value;
        break;
      }
    }
    break;
  }

  // One pair of quotes (both " or both ') around the whole value is dropped. The closing quote
  // goes only when the value up to it fits the buffer, and then the last unit copied goes: a
  // quoted value that just fits loses one unit more, as it does with the profile functions.
  bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
                value.back() == value.front();
  if (quoted) value.remove_prefix(1);
  Text written(value.substr(0, size - 1));
  if (quoted && size >= value.size() && !written.empty()) written.pop_back();
  return written;
}

}  // namespace koru
