// Paths and parameters in the narrow form the JVM reads its options in. A character that code
// page lacks would reach the JVM as '?' and name some other file; such a path takes its short
// (8.3) form instead, and what cannot be given at all stops the launch with a clear line.
#pragma once

#include "support/text.h"

namespace koru {

/// `path` as the JVM can open it from an option: as written when the option code page holds
/// every character, else with the short form of its longest leading part that has one (the rest
/// as written, for files not made yet). False when neither can be given.
bool pathForJvm(TextView path, Text& usable);

/// A ';'-separated list of paths, each piece as pathForJvm gives it; empty pieces stay empty.
/// False, after the error line naming the piece, when a piece cannot be given.
bool pathListForJvm(TextView list, Text& usable);

/// The pieces of a ';'-separated list that pathForJvm can give, in those forms; the others are
/// left out (for folders koru does not add itself, such as those of the inherited Path).
Text passablePathList(TextView list);

/// False, after the error line naming the path, when pathForJvm cannot give it.
bool reportablePathForJvm(TextView path, Text& usable);

/// An option whose paths have passed the functions above, converted as the JVM reads it (the
/// code page toJvmNarrow uses, which a UTF-8 manifest makes UTF-8).
NarrowText jvmOptionText(TextView option);

/// The option converted for the JVM; false, after the error line naming the Virtual Machine
/// Parameter, when it holds a character the code page lacks.
bool vmParameterForJvm(TextView parameter, NarrowText& narrow);

}  // namespace koru
