/*
 * Implements the UTF-16 helpers declared in text.h: trimming, ASCII-only case folding, prefix and
 * suffix tests, unit replacement and removal, splitting at a separator or at blanks and quotes,
 * decimal conversion and a small %s/%d formatter. None of them keeps state, and those that produce
 * text build a new Text or TextList from the view they get. Positions count code units, so a
 * surrogate pair is two independent units.
 */
#include "support/text.h"

#include <cwctype>

namespace koru {

bool isWideSpace(char16_t unit) { return std::iswspace(static_cast<wint_t>(unit)) != 0; }

Text trimmed(TextView text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && isWideSpace(text[begin])) ++begin;
  while (end > begin && isWideSpace(text[end - 1])) --end;
  return Text(text.substr(begin, end - begin));
}

namespace {
char16_t asciiLower(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}
}  // namespace

bool equalsIgnoreCase(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

Text asciiLowercase(TextView text) {
  Text lower(text);
  for (char16_t& unit : lower) unit = asciiLower(unit);
  return lower;
}

bool startsWith(TextView text, TextView prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(TextView text, TextView suffix) {
  // The size test must come first; without it the start would wrap to a huge value that substr
  // rejects as out of range.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

Text replaced(TextView text, char16_t from, char16_t to) {
  Text result(text);
  for (char16_t& unit : result) {
    if (unit == from) unit = to;
  }
  return result;
}

Text withoutUnits(TextView text, TextView units) {
  Text result;
  result.reserve(text.size());
  for (char16_t unit : text) {
    if (units.find(unit) == TextView::npos) result.push_back(unit);
  }
  return result;
}

TextList splitAtSeparator(TextView text, TextView separator) {
  TextList pieces;
  if (text.empty()) return pieces;
  // An empty separator would match at every start and never advance, so the whole text becomes the
  // single piece instead.
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  size_t start = 0;
  // The loop ends when start reaches the end, which drops a trailing piece: "1.6;;1.7;" yields
  // 1.6, an empty piece and 1.7, and then start is 9, the size.
  while (start < text.size()) {
    size_t at = text.find(separator, start);
    if (at == TextView::npos) {
      pieces.emplace_back(text.substr(start));
      break;
    }
    pieces.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  return pieces;
}

Text decimalText(uint64_t value) {
  Text digits;
  // A do-while, so zero still writes "0"; each digit goes to the front, so 305 builds "5", then
  // "05", then "305".
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  return digits;
}

Text decimalText(int64_t value) {
  if (value >= 0) return decimalText(static_cast<uint64_t>(value));
  // Negate in unsigned arithmetic so that the smallest value does not overflow.
  return u"-" + decimalText(0 - static_cast<uint64_t>(value));
}

Text formatText(TextView format, std::initializer_list<FormatArgument> arguments) {
  Text result;
  auto next = arguments.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    char16_t unit = format[i];
    if (unit != u'%' || i + 1 == format.size()) {
      result.push_back(unit);
      continue;
    }
    char16_t directive = format[i + 1];
    if (directive == u'%') {
      result.push_back(u'%');
      ++i;
    } else if ((directive == u's' || directive == u'd') && next != arguments.end()) {
      if (directive == u'd') {
        // A text under %d writes 0 and a number under %s writes nothing, but both still consume
        // the argument, so later directives keep their pairing.
        result += next->isNumber ? decimalText(static_cast<int64_t>(next->number)) : Text(u"0");
      } else if (!next->isNumber) {
        result += next->text;
      }
      ++next;
      ++i;
    } else {
      // An unknown directive, or one whose arguments have run out, writes only the % here, and the
      // unit after it is copied on the next pass, so "a %s b" with no arguments stays unchanged.
      result.push_back(unit);
    }
  }
  return result;
}

NarrowText::NarrowText(std::string_view text) : bytes_(text.begin(), text.end()) {
  bytes_.push_back('\0');
}

TextList splitArguments(TextView text) {
  TextList tokens;
  size_t position = 0;
  while (position < text.size()) {
    size_t end;
    if (text[position] == u'"') {
      size_t close = text.find(u'"', position + 1);
      if (close == TextView::npos) {
        tokens.emplace_back(text.substr(position + 1));
        break;
      }
      tokens.emplace_back(text.substr(position + 1, close - position - 1));
      end = close + 1;
    } else {
      size_t blank = text.find(kBlank, position);
      if (blank == TextView::npos) {
        tokens.emplace_back(text.substr(position));
        break;
      }
      tokens.emplace_back(text.substr(position, blank - position));
      end = blank;
    }
    // After a closing quote the next token may start at once; otherwise skip the blanks.
    position = text.find_first_not_of(kBlank, end);
    if (position == TextView::npos) break;
  }
  return tokens;
}

}  // namespace koru
