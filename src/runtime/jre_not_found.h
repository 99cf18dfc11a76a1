// Asking the user for a Java runtime when no source of the search yields one.
#pragma once

#include "settings/jre_version.h"
#include "settings/runtime_choice.h"
#include "support/text.h"

namespace koru {

/// The download page the dialog links to when "Download URL" names none.
inline constexpr TextView kDefaultDownloadUrl = u"https://www.java.com/download/";

/// The address the dialog's link shows and opens: "Download URL" when set, else the default.
Text downloadAddress(TextView configured);

/// The explanation of the runtime-not-found dialog: text 206 (server VM) for `server`, text
/// 207 for every other type, with the acceptable versions in place of %s.
Text jreNotFoundMessage(JvmType type, const JreVersion& minimum, const JreVersion& maximum);

/// A folder picked in the dialog and the JVM library it offers for the configured type.
struct PickedRuntime {
  /// The folder with a trailing backslash; empty when nothing usable was picked.
  Text folder;
  /// Empty when the folder holds no library usable with the type, or only one built for an
  /// architecture nothing here can host; OK needs one.
  Text jvmLibraryPath;
};

/// Probes the folder the folder browser answered. The folder itself is the Java home: a JDK
/// whose runtime lies in its "jre\" subfolder offers nothing. An empty answer (a pick with no
/// file-system path) offers nothing rather than probing the current folder.
PickedRuntime probePickedFolder(TextView folder, JvmType type);

/// How the runtime-not-found dialog ended.
enum class DialogAnswer {
  confirmed,  // OK with a usable folder in `picked`
  cancelled,  // Cancel, Esc or the close box: the user saw the dialog
  notShown,   // no desktop to show it on, or it could not be created
};

/// Shows the runtime-not-found dialog modally, owned by the active window, with a link to
/// `address`. A process whose window station is not interactive (a service, a scheduled task
/// of no logged-on user) has no one to show it to and does not try. The native build has no
/// dialog: it always answers notShown.
DialogAnswer askForJavaRuntime(TextView message, TextView address, JvmType type,
                               PickedRuntime& picked);

/// What the console error line says when no dialog can be shown: the dialog's message (which
/// ends with "from:") followed by the link's address.
Text jreNotFoundLine(TextView message, TextView address);

}  // namespace koru
