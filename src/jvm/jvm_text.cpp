/*
 * Turns paths and options into the narrow text the JVM reads. pathForJvm keeps a path that fits
 * the code page, or else swaps in the short form of its longest leading part that has one.
 * pathListForJvm stops on the first piece it cannot give, while passablePathList drops such
 * pieces.
 */
#include "jvm/jvm_text.h"

#include "platform/error_line.h"
#include "platform/platform.h"
#include "support/messages.h"

namespace koru {

namespace {

bool fitsCodePage(TextView text) {
  NarrowText ignored;
  return toJvmNarrow(text, ignored);
}

bool isSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

bool pathForJvm(TextView path, Text& usable) {
  if (fitsCodePage(path)) {
    usable = Text(path);
    return true;
  }
  // The longest leading part the system knows a short form for: the whole path when it exists,
  // else its folders (a file to be written need not exist yet).
  for (size_t end = path.size(); end > 0; --end) {
    // Only the whole path and cuts just before a separator are tried, longest first: for
    // C:\Users\Łukasz\logs\out.log where only C:\Users\Łukasz has a short form, the cut before
    // \logs gives C:\Users\_UKASZ~1\logs\out.log.
    if (end != path.size() && !isSeparator(path[end])) continue;
    Text shortForm;
    if (!shortPathName(path.substr(0, end), shortForm)) continue;
    Text candidate = shortForm + Text(path.substr(end));
    // A part after the cut that still holds a character outside the code page ends the search;
    // shorter cuts are not tried.
    if (!fitsCodePage(candidate)) return false;
    usable = std::move(candidate);
    return true;
  }
  return false;
}

bool reportablePathForJvm(TextView path, Text& usable) {
  if (pathForJvm(path, usable)) return true;
  reportError(formatMessage(kPathNotInCodePage, {path}));
  return false;
}

bool pathListForJvm(TextView list, Text& usable) {
  Text converted;
  size_t start = 0;
  while (true) {
    size_t end = list.find(u';', start);
    TextView piece = list.substr(start, end == TextView::npos ? TextView::npos : end - start);
    Text usablePiece;
    // Empty pieces pass unchanged, so ';;' and a trailing ';' survive; usable is only written once
    // every piece has passed.
    if (!piece.empty() && !reportablePathForJvm(piece, usablePiece)) return false;
    converted += usablePiece;
    if (end == TextView::npos) break;
    converted += u';';
    start = end + 1;
  }
  usable = std::move(converted);
  return true;
}

Text passablePathList(TextView list) {
  Text passable;
  for (const Text& piece : splitAtSeparator(list, u";")) {
    Text usable;
    if (piece.empty() || !pathForJvm(piece, usable)) continue;
    if (!passable.empty()) passable += u';';
    passable += usable;
  }
  return passable;
}

NarrowText jvmOptionText(TextView option) {
  NarrowText narrow;
  return toJvmNarrow(option, narrow) ? narrow : toNarrow(option);
}

bool vmParameterForJvm(TextView parameter, NarrowText& narrow) {
  if (toJvmNarrow(parameter, narrow)) return true;
  reportError(formatMessage(kVmParameterNotInCodePage, {parameter}));
  return false;
}

}  // namespace koru
