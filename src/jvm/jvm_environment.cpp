#include "jvm/jvm_environment.h"

#include "jvm/jvm_options.h"
#include "jvm/jvm_text.h"
#include "platform/platform.h"
#include "settings/settings_paths.h"
#include "support/paths.h"

namespace koru {

namespace {

// A list of folders written in the settings, with its environment references expanded and a
// ';' after it unless it ends with one already.
Text expandedFolderList(TextView setting) {
  Text list(setting);
  if (!endsWith(list, u";")) list += u';';
  expandEnvironment(list);
  return list;
}

}  // namespace

bool prepareEnvironment(LaunchSettings& settings, const ChosenRuntime& runtime,
                        JvmInvocation& invocation) {
  publishJvmLocation(runtime.jvmLibraryPath);

  // Only the texts from the settings are expanded: the previous Path and the folders derived
  // from real paths are put in literally, so a folder name holding '%' stays intact and a Path
  // too long to expand is never replaced by the unexpanded reference.
  const Text previousPath = environmentVariable(u"Path");

  if (!settings.libraryPath.empty()) {
    Text value = expandedFolderList(settings.libraryPath);
    Text executable;
    if (modulePath(executable)) value += folderWithSeparator(executable);
    value += u";.";
    Text usable;
    if (!pathListForJvm(value, usable)) return false;
    if (!previousPath.empty()) {
      value += u";" + previousPath;
      usable += u";" + passablePathList(previousPath);
    }
    const Text runtimeLibrary = runtimeHomeFolder(runtime.jvmLibraryPath) + u"lib";
    value += u";" + runtimeLibrary;
    Text usableRuntimeLibrary;
    if (!pathListForJvm(runtimeLibrary, usableRuntimeLibrary)) return false;
    usable += u";" + usableRuntimeLibrary;
    settings.libraryPath = value;
    // Option assembly follows this step, so this option is the first one the JVM sees.
    invocation.jvmOptions.insert(invocation.jvmOptions.begin(), jvmOptionText(u"-Djava.library.path=" + usable));
  }

  // The runtime's bin folder always ends the Path, after "System Path" and the previous Path.
  Text path;
  if (!settings.systemPath.empty()) path = expandedFolderList(settings.systemPath);
  if (!previousPath.empty()) path += previousPath + u";";
  path += stripPathComponents(runtime.jvmLibraryPath, 2);
  // A variable that cannot be set (a value too long for the environment) keeps its old value;
  // the JVM is started all the same, here and below.
  static_cast<void>(setEnvironmentVariable(u"Path", path));
  return true;
}

void publishJvmLocation(TextView jvmLibraryPath) {
  static_cast<void>(setEnvironmentVariable(u"KORU_JVM_PATH", jvmLibraryPath));
  Text home = stripPathComponents(jvmLibraryPath, 3);
  static_cast<void>(setEnvironmentVariable(u"KORU_JVM_HOME", home));
}

Text runtimeHomeFolder(TextView jvmLibraryPath) {
  return folderWithSeparator(stripPathComponents(jvmLibraryPath, 2));
}

}  // namespace koru
