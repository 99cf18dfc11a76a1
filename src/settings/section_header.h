// The one rule for a section header line, shared by the built-in settings table and the packer
// that writes its text.
#pragma once

#include "support/text.h"

namespace koru {

/// Whether `line` is a section header: the first unit above a blank is "[" and the last one is a
/// "]" after it. The name is everything between them, blanks included.
inline bool readSectionHeader(TextView line, Text& name) {
  size_t first = 0;
  while (first < line.size() && line[first] <= kBlank) ++first;
  size_t last = line.size();
  while (last > first && line[last - 1] <= kBlank) --last;
  if (last - first < 2 || line[first] != u'[' || line[last - 1] != u']') return false;
  name = Text(line.substr(first + 1, last - first - 2));
  return true;
}

}  // namespace koru
