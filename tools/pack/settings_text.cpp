#include "settings_text.h"

#include <optional>

namespace koru::pack {

namespace {

// Lines of a text whose line ends are CR LF already.
TextList lines(TextView text) { return splitAtSeparator(text, u"\r\n"); }

// The name of a section header line, or nothing for any other line: the first unit above the
// blank is "[", the last one "]", and the name is everything between them, blanks included.
std::optional<Text> sectionName(TextView line) {
  size_t first = 0;
  while (first < line.size() && line[first] <= u' ') ++first;
  size_t last = line.size();
  while (last > first && line[last - 1] <= u' ') --last;
  if (first == last || line[first] != u'[' || line[last - 1] != u']' || last - 1 == first) return std::nullopt;
  size_t open = line.find(u'['), close = line.rfind(u']');
  return Text(line.substr(open + 1, close - open - 1));
}

// Inserts "key=value" as the first entry of the first section called `section`, or adds the
// section at the end.
void setWinning(TextList& lineList, TextView section, TextView key, TextView value) {
  Text entry = Text(key) + u"=" + Text(value);
  for (size_t i = 0; i < lineList.size(); ++i) {
    std::optional<Text> name = sectionName(lineList[i]);
    if (name && *name == section) {
      lineList.insert(lineList.begin() + static_cast<std::ptrdiff_t>(i) + 1, entry);
      return;
    }
  }
  lineList.push_back(u"[" + Text(section) + u"]");
  lineList.push_back(entry);
}

bool validUtf8(const Bytes& file, size_t from, size_t& badAt) {
  for (size_t i = from; i < file.size();) {
    uint8_t b = file[i];
    size_t extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || b == 0xC0 || b == 0xC1 || b > 0xF4 || (extra > 0 && i + extra >= file.size())) {
      badAt = i;
      return false;
    }
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1Fu) : extra == 2 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t k = 1; k <= extra; ++k) {
      if ((file[i + k] & 0xC0) != 0x80) {
        badAt = i;
        return false;
      }
      cp = cp << 6 | (file[i + k] & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond U+10FFFF.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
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
  size_t zero = text.find(u'\0');
  if (zero == Text::npos) return true;
  size_t line = 1;
  for (size_t i = 0; i < zero; ++i) line += text[i] == u'\n' ? 1 : 0;
  error = "holds a zero character (line " + std::to_string(line) + ")";
  text.clear();
  return false;
}

}  // namespace

bool decodeSettingsFile(const Bytes& file, Text& text, std::string& error) {
  text.clear();
  if (file.size() >= 2 && file[0] == 0xFF && file[1] == 0xFE) {
    if (file.size() % 2 != 0) {
      error = "is UTF-16 text of an odd number of bytes";
      return false;
    }
    for (size_t i = 2; i < file.size(); i += 2) text.push_back(read16(file, i));
    return noZeroUnit(text, error);
  }
  size_t from = file.size() >= 3 && file[0] == 0xEF && file[1] == 0xBB && file[2] == 0xBF ? 3 : 0;
  size_t badAt = 0;
  if (!validUtf8(file, from, badAt)) {
    size_t line = 1;
    for (size_t i = 0; i < badAt; ++i) line += file[i] == '\n' ? 1 : 0;
    error = "is not UTF-8 text (line " + std::to_string(line) + "); save it as UTF-8";
    return false;
  }
  text = fromUtf8(std::string_view(reinterpret_cast<const char*>(file.data()) + from, file.size() - from));
  return noZeroUnit(text, error);
}

Text makeBuiltInSettingsText(TextView fileText, TextView mainClass) {
  Text normalized;
  for (size_t i = 0; i < fileText.size(); ++i) {
    char16_t unit = fileText[i];
    if (unit == u'\r' && i + 1 < fileText.size() && fileText[i + 1] == u'\n') continue;  // the LF ends it
    if (unit == u'\r' || unit == u'\n') {
      normalized += u"\r\n";
    } else {
      normalized.push_back(unit);
    }
  }
  if (!normalized.empty() && normalized[0] == u'\xFEFF') normalized.erase(0, 1);
  TextList lineList = lines(normalized);
  setWinning(lineList, u"Application", u"Embedded Jar", u"Yes");
  if (!mainClass.empty()) setWinning(lineList, u"Java Runtime Environment", u"Main Class", mainClass);
  Text out;
  for (const Text& line : lineList) out += line + u"\r\n";
  return out;
}

Bytes utf16leBytes(TextView text) {
  Bytes out;
  appendUnits(out, text);
  return out;
}

}  // namespace koru::pack
