// Native stand-in of the platform seam. It runs the portable core on Linux for the unit tests:
// backslashes in paths become slashes, narrow text is UTF-8, and the profile functions are
// emulated on plain UTF-8 INI files with the Win32 counting rules.
#include <dirent.h>
#include <fcntl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/platform.h"
#include "platform/native_seam.h"

namespace koru {

namespace {
Text gModulePath = u"\\opt\\koru\\koru.exe";
Text gCommandLine = u"koru.exe";
uint64_t gTotalPhysical = 8ull << 30;
uint64_t gAvailableVirtual = 128ull << 40;
bool gWindowsNt = true;
seam::JvmCodePage gJvmCodePage = seam::JvmCodePage::utf8;
std::vector<std::pair<Text, Text>> gShortPathNames;

std::string native(TextView path) { return toUtf8(replaced(path, u'\\', u'/')); }
}  // namespace

namespace seam {
void setModulePath(const Text& path) { gModulePath = path; }
void setCommandLine(const Text& commandLine) { gCommandLine = commandLine; }
void setMemory(uint64_t totalPhysical, uint64_t availableVirtual) {
  gTotalPhysical = totalPhysical;
  gAvailableVirtual = availableVirtual;
}
void setWindowsNt(bool nt) { gWindowsNt = nt; }
void setJvmCodePage(JvmCodePage codePage) { gJvmCodePage = codePage; }
void setShortPathName(const Text& path, const Text& shortPath) {
  if (shortPath.empty()) {
    gShortPathNames.clear();
  } else {
    gShortPathNames.emplace_back(path, shortPath);
  }
}
std::string nativePath(TextView path) { return native(path); }
}  // namespace seam

bool queryModulePath(Text& path, uint32_t& error) {
  if (gModulePath.empty()) {
    error = 5;  // ERROR_ACCESS_DENIED
    return false;
  }
  path = gModulePath;
  return true;
}

Text processCommandLine() { return gCommandLine; }
bool useSystemDefaultThreadLocale() { return true; }
uint64_t totalPhysicalMemory() { return gTotalPhysical; }
uint64_t availableVirtualMemory() { return gAvailableVirtual; }
bool isWindowsNt() { return gWindowsNt; }

NarrowText toNarrow(TextView text) { return toUtf8(text); }
Text fromNarrow(std::string_view text) { return fromUtf8(text); }
Text fromSystemCodePage(std::string_view text) { return fromUtf8(text); }
Text fromUtf8Bytes(std::string_view text) { return fromUtf8(text); }

bool toJvmNarrow(TextView text, NarrowText& narrow) {
  std::string converted;
  for (size_t at = 0; at < text.size(); ++at) {
    char16_t unit = text[at];
    bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    if (gJvmCodePage == seam::JvmCodePage::latin1) {
      if (unit > 0xFF) return false;
      converted += static_cast<char>(unit);
    } else if (surrogate && (unit > 0xDBFF || at + 1 == text.size() || text[at + 1] < 0xDC00 ||
                             text[at + 1] > 0xDFFF)) {
      return false;  // a lone surrogate has no UTF-8 form
    } else {
      size_t length = surrogate ? 2 : 1;
      converted += toUtf8(text.substr(at, length));
      at += length - 1;
    }
  }
  narrow = NarrowText(converted);
  return true;
}

// The environment is the process's own, so that getenv and started processes see the same
// variables; names compare without regard to case, as on Windows (ASCII letters here).

namespace {
// The value of the first variable whose name equals `name` in any case; null when none does.
const char* findVariable(TextView name, std::string* exactName = nullptr) {
  if (name.empty()) return nullptr;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry + 1, '=');
    if (equals == nullptr) continue;
    std::string entryName(*entry, static_cast<size_t>(equals - *entry));
    if (!equalsIgnoreCase(fromUtf8(entryName), name)) continue;
    if (exactName != nullptr) *exactName = entryName;
    return equals + 1;
  }
  return nullptr;
}
}  // namespace

Text environmentVariable(TextView name) {
  const char* value = findVariable(name);
  return value ? fromUtf8(value) : Text();
}

bool setEnvironmentVariable(TextView name, TextView value) {
  // Set in another case, the variable takes the new name, as SetEnvironmentVariableW does it.
  for (std::string exactName; findVariable(name, &exactName) != nullptr;) {
    if (unsetenv(exactName.c_str()) != 0) return false;
  }
  return setenv(toUtf8(name).c_str(), toUtf8(value).c_str(), 1) == 0;
}

bool expandEnvironmentStrings(TextView text, Text& expanded) {
  Text result;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find(u'%', i);
    size_t close = open == TextView::npos ? open : text.find(u'%', open + 1);
    if (close == TextView::npos) {
      result += text.substr(i);
      break;
    }
    result += text.substr(i, open - i);
    // An unknown reference (%% too) stays as written, both of its % signs included.
    const char* value = findVariable(text.substr(open + 1, close - open - 1));
    result += value ? fromUtf8(value) : Text(text.substr(open, close - open + 1));
    i = close + 1;
  }
  expanded = result;
  return true;
}

namespace {
// Whether a name matches a pattern as a directory search matches it: '*' stands for any run of
// units, '?' for one unit, and every other unit for itself ('[' and '\\' too). "*.*" matches
// every name, those without a dot included.
bool matchesWildcard(TextView pattern, TextView name) {
  if (pattern == u"*.*") pattern = u"*";
  size_t p = 0, n = 0, star = TextView::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != TextView::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}
}  // namespace

TextList findEntryNames(TextView pattern) {
  TextList names;
  size_t separator = pattern.find_last_of(u"\\/");
  TextView name = separator == TextView::npos ? pattern : pattern.substr(separator + 1);
  // A search for a path that ends in a separator finds nothing, a folder's path included.
  if (name.empty()) return names;
  if (name.find_first_of(u"*?") == TextView::npos) {
    struct stat info;
    if (::stat(native(pattern).c_str(), &info) == 0) names.emplace_back(name);
    return names;
  }
  Text folder = separator == TextView::npos ? Text(u".")
                                            : Text(pattern.substr(0, separator == 0 ? 1 : separator));
  DIR* dir = opendir(native(folder).c_str());
  if (!dir) return names;
  // The listing holds "." and "..", as a search of any folder but a drive's root does.
  while (dirent* entry = readdir(dir)) {
    Text entryName = fromUtf8(entry->d_name);
    if (matchesWildcard(name, entryName)) names.push_back(std::move(entryName));
  }
  closedir(dir);
  return names;
}

bool findsEntry(TextView path) { return !findEntryNames(path).empty(); }

bool shortPathName(TextView path, Text& shortPath) {
  for (const auto& [longPath, shortForm] : gShortPathNames) {
    if (longPath == path) {
      shortPath = shortForm;
      return true;
    }
  }
  return false;
}

bool createFolder(TextView path, uint32_t& error) {
  if (::mkdir(native(path).c_str(), 0755) == 0) return true;
  error = errno == EEXIST ? kErrorAlreadyExists : static_cast<uint32_t>(errno == ENOENT ? 3 : 5);
  return false;
}

bool removeEmptyFolder(TextView path) { return ::rmdir(native(path).c_str()) == 0; }

bool fileStamp(TextView path, FileStamp& stamp) {
  struct stat info;
  if (::stat(native(path).c_str(), &info) != 0) return false;
  stamp.size = static_cast<uint64_t>(info.st_size);
  stamp.time = static_cast<uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
               static_cast<uint64_t>(info.st_mtim.tv_nsec);
  stamp.folder = S_ISDIR(info.st_mode);
  return true;
}

Text optionPath(TextView path) { return fromUtf8(native(path)); }

bool createEmptyFile(TextView path) {
  int file = ::open(native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (file < 0) return false;
  ::close(file);
  return true;
}

bool removeFile(TextView path) { return ::unlink(native(path).c_str()) == 0; }

bool renameFileNoReplace(TextView from, TextView to) {
  // A hard link fails when the new name exists; only then is the old name dropped.
  std::string source = native(from);
  if (::link(source.c_str(), native(to).c_str()) != 0) return false;
  static_cast<void>(::unlink(source.c_str()));
  return true;
}

bool setCurrentFolder(TextView path) { return ::chdir(native(path).c_str()) == 0; }

namespace {
// A file opened for reading, as CreateFileW opens one: a folder does not open.
bool openFile(TextView path, std::ifstream& file) {
  std::string name = native(path);
  struct stat info;
  if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  file.open(name, std::ios::binary);
  return static_cast<bool>(file);
}
}  // namespace

bool readFileBytes(TextView path, uint64_t offset, size_t count, std::vector<uint8_t>& bytes) {
  std::ifstream file;
  if (!openFile(path, file)) return false;
  file.seekg(static_cast<std::streamoff>(offset));
  std::vector<uint8_t> buffer(count);
  file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(count));
  if (static_cast<size_t>(file.gcount()) != count) return false;
  bytes = std::move(buffer);
  return true;
}

bool readWholeFile(TextView path, std::vector<uint8_t>& bytes) {
  std::ifstream file;
  if (!openFile(path, file)) return false;
  std::vector<uint8_t> buffer((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  bytes = std::move(buffer);
  return true;
}

bool readFileStart(TextView path, size_t maxCount, std::vector<uint8_t>& bytes) {
  std::ifstream file;
  if (!openFile(path, file)) return false;
  std::vector<uint8_t> buffer(maxCount);
  file.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(maxCount));
  if (file.bad()) return false;
  buffer.resize(static_cast<size_t>(file.gcount()));
  bytes = std::move(buffer);
  return true;
}

namespace {

struct IniLine {
  Text section;  // the section the line belongs to; empty before the first header
  Text key;
  Text value;
  bool isHeader = false;
  Text raw;
};

std::vector<IniLine> readIni(TextView path) {
  std::vector<IniLine> lines;
  std::ifstream file(native(path), std::ios::binary);
  if (!file) return lines;
  std::stringstream content;
  content << file.rdbuf();
  Text text = fromUtf8(content.str());
  if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
  Text section;
  for (Text& rawLine : splitAtSeparator(text, u"\n")) {
    if (!rawLine.empty() && rawLine.back() == u'\r') rawLine.pop_back();
    IniLine line;
    line.raw = rawLine;
    Text body = trimmed(rawLine);
    if (!body.empty() && body[0] == u'[') {
      size_t close = body.find(u']');
      section = trimmed(body.substr(1, close == Text::npos ? Text::npos : close - 1));
      line.isHeader = true;
    } else {
      // Every other line is a key, one that looks like a comment too; without '=' it has no
      // value. The value keeps its quotes until it is read.
      size_t eq = body.find(u'=');
      line.key = trimmed(body.substr(0, eq));
      if (eq != Text::npos) line.value = trimmed(body.substr(eq + 1));
    }
    line.section = section;
    lines.push_back(std::move(line));
  }
  return lines;
}

// GetPrivateProfileStringW's copy of a value into a buffer of `size` units: cut to size - 1
// units. Of a value in one pair of matching quotes the opening quote is skipped and the copy's
// last unit dropped for the closing one, also when the cut already left that quote out.
Text copiedValue(TextView value, size_t size) {
  bool quoted = value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') &&
                value.back() == value[0];
  TextView from = quoted ? value.substr(1) : value;
  Text copy(from.substr(0, size - 1));
  if (quoted && size >= from.size()) copy.pop_back();
  return copy;
}

}  // namespace

Text readProfileString(TextView section, TextView key, TextView path) {
  // Only the first section of a name is searched, and the first line of the key in it.
  std::vector<IniLine> lines = readIni(path);
  const IniLine* found = nullptr;
  bool inSection = false;
  for (const IniLine& line : lines) {
    if (line.isHeader) {
      if (inSection) break;
      inSection = equalsIgnoreCase(line.section, section);
    } else if (inSection && !line.key.empty() && equalsIgnoreCase(line.key, key)) {
      found = &line;
      break;
    }
  }
  if (found == nullptr) return Text();
  // Asked as the Win32 side asks: with twice the room while the answer fills the buffer.
  for (size_t size = 256;; size *= 2) {
    Text copy = copiedValue(found->value, size);
    if (copy.size() != size - 1) return copy;
  }
}

bool writeProfileString(TextView section, TextView key, TextView value, TextView path) {
  std::vector<IniLine> lines = readIni(path);
  Text out;
  bool written = false;
  bool inSection = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const IniLine& line = lines[i];
    if (line.isHeader && inSection && !written) {
      out += Text(key) + u"=" + Text(value) + u"\r\n";
      written = true;
    }
    inSection = line.isHeader ? equalsIgnoreCase(line.section, section) : inSection;
    if (!written && !line.isHeader && inSection && equalsIgnoreCase(line.key, key)) {
      out += Text(key) + u"=" + Text(value) + u"\r\n";
      written = true;
      continue;
    }
    if (i + 1 < lines.size() || !line.raw.empty()) out += line.raw + u"\r\n";
  }
  if (!written) {
    if (!inSection) out += u"[" + Text(section) + u"]\r\n";
    out += Text(key) + u"=" + Text(value) + u"\r\n";
  }
  std::ofstream file(native(path), std::ios::binary | std::ios::trunc);
  file << toUtf8(out);
  return static_cast<bool>(file);
}

bool loadLibrary(TextView path, LoadedLibrary*& library, uint32_t& error) {
  void* loaded = dlopen(native(path).c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (loaded == nullptr) {
    error = 126;  // ERROR_MOD_NOT_FOUND
    return false;
  }
  library = static_cast<LoadedLibrary*>(loaded);
  return true;
}

bool libraryEntry(LoadedLibrary* library, const char* name, LibraryFunction& entry,
                  uint32_t& error) {
  void* found = dlsym(library, name);
  if (found == nullptr) {
    error = 127;  // ERROR_PROC_NOT_FOUND
    return false;
  }
  entry = reinterpret_cast<LibraryFunction>(found);
  return true;
}

namespace {
struct ThreadStart {
  ThreadProc proc;
  void* argument;
  uint32_t exitCode;
};

void* threadTrampoline(void* parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  start->exitCode = start->proc(start->argument);
  return nullptr;
}
}  // namespace

bool runThreadAndWait(uint64_t stackSize, ThreadProc proc, void* argument, uint32_t& exitCode) {
  ThreadStart start{proc, argument, 0};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  if (stackSize != 0) pthread_attr_setstacksize(&attributes, static_cast<size_t>(stackSize));
  pthread_t thread;
  int failed = pthread_create(&thread, &attributes, threadTrampoline, &start);
  pthread_attr_destroy(&attributes);
  if (failed) return false;
  pthread_join(thread, nullptr);
  exitCode = start.exitCode;
  return true;
}

// --- Processes -------------------------------------------------------------------------------

bool startProcess(TextView application, bool waitForExit, uint32_t& exitCode) {
  std::string path = seam::nativePath(application);
  char* arguments[] = {path.data(), nullptr};
  pid_t child = 0;
  // As CreateProcessW, a file that cannot be run is a failure to start, not a child's exit.
  if (posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ) != 0) return false;
  if (!waitForExit) return true;
  int status = 0;
  bool exited = waitpid(child, &status, 0) == child && WIFEXITED(status);
  exitCode = exited ? static_cast<uint32_t>(WEXITSTATUS(status)) : 0;
  return true;
}

bool startDetachedJob(TextView program, const TextList& arguments, TextView made, TextView kept,
                      const TextList& leftovers) {
  // Programs are named as on Windows; a name ending in ".exe" runs the Linux program without it.
  std::string path = native(program);
  if (endsWith(program, u".exe") && ::access(path.c_str(), X_OK) != 0) path.resize(path.size() - 4);
  // Everything is made before fork: between fork and exec, and in the job, only calls that are
  // safe after fork in a process with threads are made.
  std::vector<std::string> words{path};
  for (const Text& argument : arguments) words.push_back(native(argument));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string madePath = native(made);
  std::string keptPath = native(kept);
  std::vector<std::string> leftoverPaths;
  for (const Text& leftover : leftovers) leftoverPaths.push_back(native(leftover));

  pid_t job = fork();
  if (job < 0) return false;
  if (job == 0) {
    // The job: a session of its own, so that it outlives this process, with no standard streams.
    setsid();
    int nothing = ::open("/dev/null", O_RDWR);
    dup2(nothing, 0);
    dup2(nothing, 1);
    dup2(nothing, 2);
    if (fork() != 0) _exit(0);
    pid_t child = fork();
    if (child == 0) {
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
        WEXITSTATUS(status) == 0) {
      static_cast<void>(::link(madePath.c_str(), keptPath.c_str()));
    }
    ::unlink(madePath.c_str());
    for (const std::string& leftover : leftoverPaths) ::unlink(leftover.c_str());
    _exit(0);
  }
  // The first child ends at once, leaving the job to init.
  int status = 0;
  waitpid(job, &status, 0);
  return true;
}

uint32_t currentProcessId() { return static_cast<uint32_t>(getpid()); }

// --- Registry, read only ---------------------------------------------------------------------
// An in-memory HKEY_LOCAL_MACHINE per view and one HKEY_CURRENT_USER, filled by the tests. The
// tests keep to keys below Software, which 64-bit Windows splits between the views in
// HKEY_LOCAL_MACHINE (the 32-bit one is Software\Wow6432Node) and shares in HKEY_CURRENT_USER.
// Names compare without regard to case, as the registry's do, and subkeys enumerate in the
// registry's order: sorted by name, without regard to case.

namespace {

struct RegistryKey {
  Text name;
  std::vector<RegistryKey> subkeys;
  std::vector<std::pair<Text, Text>> values;
};

RegistryKey gLocalMachine[2];  // [native view, 32-bit view]
RegistryKey gCurrentUser;

RegistryKey* registryKey(RegistryRoot root, TextView path, bool use32BitView, bool create) {
  RegistryKey* key = root == RegistryRoot::currentUser ? &gCurrentUser
                                                       : &gLocalMachine[use32BitView ? 1 : 0];
  for (const Text& part : splitAtSeparator(path, u"\\")) {
    if (part.empty()) continue;
    RegistryKey* next = nullptr;
    for (RegistryKey& subkey : key->subkeys) {
      if (equalsIgnoreCase(subkey.name, part)) next = &subkey;
    }
    if (next == nullptr) {
      if (!create) return nullptr;
      key->subkeys.push_back(RegistryKey{part, {}, {}});
      next = &key->subkeys.back();
    }
    key = next;
  }
  return key;
}

}  // namespace

namespace seam {
void addRegistryKey(TextView key, bool use32BitView, TextView valueName, const Text& data) {
  addRegistryKey(RegistryRoot::localMachine, key, use32BitView, valueName, data);
}

void addRegistryKey(RegistryRoot root, TextView key, bool use32BitView, TextView valueName,
                    const Text& data) {
  RegistryKey* added = registryKey(root, key, use32BitView, true);
  if (!valueName.empty()) added->values.emplace_back(Text(valueName), data);
}

void clearRegistry() {
  gLocalMachine[0] = RegistryKey();
  gLocalMachine[1] = RegistryKey();
  gCurrentUser = RegistryKey();
}
}  // namespace seam

TextList registrySubkeyNames(TextView key, bool use32BitView, RegistryRoot root) {
  TextList names;
  if (const RegistryKey* found = registryKey(root, key, use32BitView, false)) {
    for (const RegistryKey& subkey : found->subkeys) names.push_back(subkey.name);
  }
  std::sort(names.begin(), names.end(), [](const Text& a, const Text& b) {
    auto upper = [](char16_t unit) { return unit >= u'a' && unit <= u'z' ? unit - 0x20 : unit; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
  });
  return names;
}

bool readRegistryText(TextView key, TextView name, bool use32BitView, Text& text,
                      RegistryRoot root) {
  const RegistryKey* found = registryKey(root, key, use32BitView, false);
  if (found == nullptr) return false;
  for (const auto& [valueName, data] : found->values) {
    if (!equalsIgnoreCase(valueName, name)) continue;
    if (data.empty()) return false;
    text = data.substr(0, data.find(u'\0'));
    return true;
  }
  return false;
}

namespace {

struct OwnResource {
  uint16_t type;
  uint16_t name;
  uint16_t language;
  std::vector<uint8_t> data;
};
std::vector<OwnResource> gOwnResources;

ErrorBoxContext gErrorBoxContext = seam::kConsoleLauncherContext;
std::vector<seam::ErrorBox> gErrorBoxes;

}  // namespace

namespace seam {
void addOwnResource(uint16_t type, uint16_t name, uint16_t language, std::vector<uint8_t> data) {
  gOwnResources.push_back(OwnResource{type, name, language, std::move(data)});
}

void clearOwnResources() { gOwnResources.clear(); }

void setErrorBoxContext(const ErrorBoxContext& context) {
  gErrorBoxContext = context;
  gErrorBoxes.clear();
}

const std::vector<ErrorBox>& errorBoxes() { return gErrorBoxes; }
}  // namespace seam

bool ownResourceData(uint16_t type, uint16_t name, uint16_t language, const uint8_t*& data,
                     size_t& size) {
  for (const OwnResource& resource : gOwnResources) {
    if (resource.type == type && resource.name == name && resource.language == language) {
      data = resource.data.data();
      size = resource.data.size();
      return true;
    }
  }
  return false;
}

ErrorBoxContext errorBoxContext() { return gErrorBoxContext; }

uint64_t steadyMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

struct TraceOutput {
  int descriptor;
  bool owned;  // a file opened for the trace, not the standard error it was given
};

bool openStandardErrorOutput(TraceOutput*& output) {
  output = new TraceOutput{STDERR_FILENO, false};
  return true;
}

bool openAppendedFileOutput(TextView path, TraceOutput*& output) {
  int descriptor = open(native(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  output = new TraceOutput{descriptor, true};
  return true;
}

void closeTraceOutput(TraceOutput* output) {
  if (output == nullptr) return;
  if (output->owned) close(output->descriptor);
  delete output;
}

void writeUtf8(TraceOutput* output, TextView text) {
  if (output == nullptr) return;
  std::string bytes = toUtf8(text);
  static_cast<void>(write(output->descriptor, bytes.data(), bytes.size()));
}

bool showErrorBox(TextView title, TextView message) {
  gErrorBoxes.push_back(seam::ErrorBox{Text(title), Text(message)});
  return true;
}

}  // namespace koru
