// JVM option assembly: class path, VM parameters, redirection files and "Cmd" arguments.
#pragma once

#include <cstdint>
#include <vector>

#include "jvm/jvm_session.h"
#include "runtime/chosen_runtime.h"
#include "settings/launch_settings.h"
#include "support/text.h"

namespace koru {

/// Narrow option strings in the thread's ANSI code page, handed to JNI_CreateJavaVM.
using JvmOptionList = std::vector<NarrowText>;

/// What the JVM is started with: its options and thread stack size, main's arguments (the
/// command line's, then those of "Cmd") and the files the standard streams go to.
struct JvmInvocation {
  JvmOptionList jvmOptions;
  TextList arguments;
  Text outputFile;
  Text errorFile;
  Text cmdText;
  uint64_t threadStackSize = 0;
};

/// Reads the option settings and appends to `jvmOptions` "-Djava.class.path=...", the module
/// options the runtime accepts (module_options.h), the VM parameters, and then the per-user
/// ones of `settings`; fills outputFile, errorFile, cmdText and the "Cmd" arguments. False
/// (after text 209) when the class path is empty and the main class is not in a module, or
/// silently when the settings file has no name. The runtime and session are asked for the
/// runtime's release only when a module setting is given.
bool assembleJvmOptions(const LaunchSettings& settings, const ChosenRuntime& runtime,
                        const JvmSession& session, JvmInvocation& invocation);

/// Replaces %NAME% references by their values in place; unknown ones stay as written, and a
/// text the system cannot expand is left unchanged.
void expandEnvironment(Text& text);

/// The executable's folder without a trailing backslash (empty when its path cannot be read).
Text executableFolder();

/// Appends the class path entries for a relative piece (looked up in the executable's folder;
/// the empty piece names that folder) or an absolute one with '*': one per match of a directory
/// search, folders included, each followed by ';'. Nothing when nothing matches.
void resolveClassPathEntry(TextView piece, Text& classPath);

/// Cuts the "Virtual Machine Parameters" text at blanks outside double quotes and appends each
/// processed parameter (quotes removed, memory forms rewritten); "-Xss" sets the stack size.
void splitVmParameters(TextView text, TextList& parameters, uint64_t& threadStackSize);

/// Index of the blank that ends the parameter starting at `start`, or the text length.
size_t findParameterEnd(TextView text, size_t start);

/// Removes the quotes of every closed double-quoted section in place.
void removeQuotes(Text& text);

}  // namespace koru
