/*
 * Windows implementations of the platform layer, each turning the caller's UTF-16 TextView into a
 * null-terminated wide Text and calling one or two Win32 functions. Results come back as a bool or
 * an empty value on failure, and some functions also return the Win32 error code. Handles are held
 * in Unique wrappers, so each one is closed when its function returns. Trace outputs and loaded
 * libraries go to callers as opaque pointers. Text conversions use the thread's ANSI code page,
 * the system ANSI code page or UTF-8, and useSystemDefaultThreadLocale changes which code page the
 * thread conversions use.
 */
#include "platform/platform.h"

#include "support/win/unique.h"
#include "support/win/wide.h"
#include "support/win/windows.h"

namespace koru {

// Gets the full path of the running executable, because GetModuleFileNameW is given a null module
// handle.
bool queryModulePath(Text& path, uint32_t& error) {
  // Paths longer than MAX_PATH are read in full: the buffer grows while the answer is cut.
  for (DWORD size = kMaxPath;; size *= 2) {
    Text buffer(size, u'\0');
    DWORD count = GetModuleFileNameW(nullptr, W(buffer.data()), size);
    if (count == 0) {
      error = GetLastError();
      return false;
    }
    // A count below the buffer size means the whole path and its terminator fit. A count equal to
    // the size means the path was cut, so the loop doubles the size and asks again.
    if (count < size) {
      buffer.resize(count);
      path = std::move(buffer);
      return true;
    }
    // Growth stops once a cut answer comes back from a buffer of 32768 units or more, and the
    // function reports an insufficient buffer.
    if (size >= 32768) {
      error = ERROR_INSUFFICIENT_BUFFER;
      return false;
    }
  }
}

// Returns the whole command line as one unparsed string, program name included.
Text processCommandLine() { return ToText(GetCommandLineW()); }

// Changes the locale that CP_THREAD_ACP follows, so it affects later calls to toNarrow, fromNarrow
// and toJvmNarrow on this thread.
bool useSystemDefaultThreadLocale() { return SetThreadLocale(GetSystemDefaultLCID()) != 0; }

// GlobalMemoryStatus fills the struct and reports no failure, so the value is returned as read.
uint64_t totalPhysicalMemory() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwTotalPhys;
}

// dwAvailVirtual is the unreserved, uncommitted user-mode address space of this process, not
// system memory.
uint64_t availableVirtualMemory() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status.dwAvailVirtual;
}

// Tries the larger OSVERSIONINFOEXW first. If the system rejects that struct size, it retries with
// the plain struct, and it returns false only when both calls fail.
bool isWindowsNt() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  OSVERSIONINFOEXW extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&extended))) {
    return extended.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }
  OSVERSIONINFOW plain{};
  plain.dwOSVersionInfoSize = sizeof plain;
  if (GetVersionExW(&plain)) return plain.dwPlatformId == VER_PLATFORM_WIN32_NT;
  return false;
#pragma GCC diagnostic pop
}

// Converts to the thread's ANSI code page in two passes. The first pass measures the output and
// the second fills it. A measuring failure gives a count of 0 and so an empty result. Nothing
// marks characters the code page cannot hold.
NarrowText toNarrow(TextView text) {
  if (text.empty()) return NarrowText();
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  int length = static_cast<int>(text.size());
  int count = WideCharToMultiByte(CP_THREAD_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  NarrowText narrow(static_cast<size_t>(count));
  WideCharToMultiByte(CP_THREAD_ACP, 0, wide, length, narrow.data(), count, nullptr, nullptr);
  return narrow;
}

namespace {

// Decodes bytes of the given code page to UTF-16 with the same measure-then-fill passes as
// toNarrow. Empty input, or a failed measure, yields empty text.
Text fromCodePage(UINT codePage, std::string_view text) {
  if (text.empty()) return Text();
  int length = static_cast<int>(text.size());
  int count = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  Text wide(static_cast<size_t>(count), u'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, W(wide.data()), count);
  return wide;
}

}  // namespace

Text fromNarrow(std::string_view text) { return fromCodePage(CP_THREAD_ACP, text); }

Text fromSystemCodePage(std::string_view text) { return fromCodePage(CP_ACP, text); }

Text fromUtf8Bytes(std::string_view text) { return fromCodePage(CP_UTF8, text); }

// Unlike toNarrow, this conversion fails rather than passing on any lossy result.
bool toJvmNarrow(TextView text, NarrowText& narrow) {
  if (text.empty()) {
    narrow = NarrowText();
    return true;
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(text.data());
  int length = static_cast<int>(text.size());
  // A manifest may make UTF-8 the process's ANSI code page; the thread's locale keeps its own.
  bool utf8 = GetACP() == CP_UTF8;
  UINT codePage = utf8 ? CP_UTF8 : CP_THREAD_ACP;
  // For UTF-8, WC_ERR_INVALID_CHARS makes an unpaired surrogate fail the call. For other code
  // pages, WC_NO_BEST_FIT_CHARS stops look-alike substitution, so any unmappable character becomes
  // the default character and sets usedDefault.
  DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  // WideCharToMultiByte requires a null used-default pointer for CP_UTF8, so the flag is only
  // requested for ANSI code pages.
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
  int count = WideCharToMultiByte(codePage, flags, wide, length, nullptr, 0, nullptr, usedDefaultOut);
  if (count <= 0 || usedDefault) return false;
  NarrowText converted(static_cast<size_t>(count));
  if (WideCharToMultiByte(codePage, flags, wide, length, converted.data(), count, nullptr, usedDefaultOut) != count ||
      usedDefault) {
    return false;
  }
  narrow = std::move(converted);
  return true;
}

// The first call returns the needed size including the terminator, and 0 for a missing variable.
// For "abc", size is 4, the second call returns 3, and the value is cut to 3. If the value grew
// between the calls, count is not below size and the result is empty.
Text environmentVariable(TextView name) {
  Text key(name);
  DWORD size = GetEnvironmentVariableW(W(key), nullptr, 0);
  if (size == 0) return Text();
  Text value(size, u'\0');
  DWORD count = GetEnvironmentVariableW(W(key), W(value.data()), size);
  value.resize(count < size ? count : 0);
  return value;
}

bool setEnvironmentVariable(TextView name, TextView value) {
  return SetEnvironmentVariableW(W(Text(name)), W(Text(value))) != 0;
}

// Both sizes from ExpandEnvironmentStringsW include the terminator. A second count above the
// buffer size means the text grew between the calls, which is treated as failure. The result is
// trimmed at the first null.
bool expandEnvironmentStrings(TextView text, Text& expanded) {
  Text source(text);
  DWORD size = ExpandEnvironmentStringsW(W(source), nullptr, 0);
  if (size == 0) return false;
  Text buffer(size, u'\0');
  DWORD count = ExpandEnvironmentStringsW(W(source), W(buffer.data()), size);
  if (count == 0 || count > size) return false;
  buffer.resize(buffer.find(u'\0') == Text::npos ? buffer.size() : buffer.find(u'\0'));
  expanded = std::move(buffer);
  return true;
}

// True when anything matches the path or pattern. UniqueFind closes the search handle right away.
bool findsEntry(TextView path) {
  WIN32_FIND_DATAW data;
  UniqueFind search(FindFirstFileW(W(Text(path)), &data));
  return static_cast<bool>(search);
}

// Names come in the order the file system returns them, with no filtering, so "." and ".." appear
// whenever the pattern matches them. A pattern with no match gives an empty list.
TextList findEntryNames(TextView pattern) {
  TextList names;
  WIN32_FIND_DATAW data;
  UniqueFind search(FindFirstFileW(W(Text(pattern)), &data));
  if (!search) return names;
  do {
    names.push_back(ToText(data.cFileName));
  } while (FindNextFileW(search.get(), &data));
  return names;
}

// The first call's size includes the terminator. A second length at or above it means the buffer
// was too small, which counts as failure rather than a retry.
bool shortPathName(TextView path, Text& shortPath) {
  Text longPath(path);
  DWORD size = GetShortPathNameW(W(longPath.c_str()), nullptr, 0);
  if (size == 0) return false;
  Text found(size, u'\0');
  DWORD length = GetShortPathNameW(W(longPath.c_str()), W(found.data()), size);
  if (length == 0 || length >= size) return false;
  found.resize(length);
  shortPath = std::move(found);
  return true;
}

// Fails without creating parents, and it fails if the folder already exists. Either way the Win32
// code is left in error.
bool createFolder(TextView path, uint32_t& error) {
  if (CreateDirectoryW(W(Text(path)), nullptr)) return true;
  error = GetLastError();
  return false;
}

bool removeEmptyFolder(TextView path) { return RemoveDirectoryW(W(Text(path))) != 0; }

// Each 64-bit field is joined from two 32-bit halves. For example, high 1 and low 5 give
// 4294967301. The time is the last write time as a FILETIME count.
bool fileStamp(TextView path, FileStamp& stamp) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(Text(path)), GetFileExInfoStandard, &data)) return false;
  stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  stamp.time = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
               data.ftLastWriteTime.dwLowDateTime;
  stamp.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return true;
}

// Paths pass through unchanged on this platform.
Text optionPath(TextView path) { return Text(path); }

// CREATE_NEW makes this fail when the file already exists, so success means this call made the
// file. The handle is closed on return.
bool createEmptyFile(TextView path) {
  UniqueFile file(CreateFileW(W(Text(path)), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return static_cast<bool>(file);
}

bool removeFile(TextView path) { return DeleteFileW(W(Text(path))) != 0; }

// Flags of 0 leave out MOVEFILE_REPLACE_EXISTING, so an existing target makes the call fail. They
// also leave out MOVEFILE_COPY_ALLOWED, so a file cannot be moved across volumes.
bool renameFileNoReplace(TextView from, TextView to) {
  return MoveFileExW(W(Text(from)), W(Text(to)), 0) != 0;
}

bool setCurrentFolder(TextView path) { return SetCurrentDirectoryW(W(Text(path))) != 0; }

// All or nothing: bytes is only replaced when exactly count bytes were read from offset, so a
// range past the end of the file fails.
bool readFileBytes(TextView path, uint64_t offset, size_t count, std::vector<uint8_t>& bytes) {
  UniqueFile file(CreateFileW(W(Text(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(file.get(), position, nullptr, FILE_BEGIN)) return false;
  std::vector<uint8_t> buffer(count);
  DWORD read = 0;
  if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(count), &read, nullptr)) return false;
  if (read != count) return false;
  bytes = std::move(buffer);
  return true;
}

// Reads up to maxCount bytes from the start. A shorter file gives fewer bytes, and an empty file
// gives an empty vector.
bool readFileStart(TextView path, size_t maxCount, std::vector<uint8_t>& bytes) {
  UniqueFile file(CreateFileW(W(Text(path)), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  std::vector<uint8_t> buffer(maxCount);
  DWORD read = 0;
  if (!ReadFile(file.get(), buffer.data(), static_cast<DWORD>(maxCount), &read, nullptr)) {
    return false;
  }
  buffer.resize(read);
  bytes = std::move(buffer);
  return true;
}

// The wide sharing mode lets the file be read while others write, rename or delete it. Files over
// 0x7FFFFFFF bytes are refused. An empty file skips ReadFile, read stays 0, and bytes becomes
// empty.
bool readWholeFile(TextView path, std::vector<uint8_t>& bytes) {
  UniqueFile file(CreateFileW(W(Text(path)), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  std::vector<uint8_t> buffer(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  if (!buffer.empty() &&
      !ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) {
    return false;
  }
  buffer.resize(read);
  bytes = std::move(buffer);
  return true;
}

namespace {
// The profile functions signal a cut value by a count of size - 1, not by failing. `fill` is
// asked again with twice the room until the answer fits; the buffer keeps the count's units.
template <class Fill>
Text readGrowing(Fill fill) {
  // Sizes go 256, 512, 1024 and so on. A 300-character value returns 255 at size 256, then 300 at
  // size 512, and is kept.
  for (Text buffer(256, u'\0');; buffer.resize(buffer.size() * 2)) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD count = fill(W(buffer.data()), size);
    if (count != size - 1) {
      buffer.resize(count);
      return buffer;
    }
  }
}
}  // namespace

Text readProfileString(TextView section, TextView key, TextView path) {
  Text sectionName(section), keyName(key), file(path);
  // The empty default makes a missing section or key read as empty text, the same as an empty
  // value.
  return readGrowing([&](wchar_t* buffer, DWORD size) {
    return GetPrivateProfileStringW(W(sectionName), W(keyName), L"", buffer, size, W(file));
  });
}

bool writeProfileString(TextView section, TextView key, TextView value, TextView path) {
  return WritePrivateProfileStringW(W(Text(section)), W(Text(key)), W(Text(value)),
                                    W(Text(path))) != 0;
}

// The module handle itself is handed out as the opaque LoadedLibrary pointer. libraryEntry casts
// it back, so it must be given a pointer made here.
bool loadLibrary(TextView path, LoadedLibrary*& library, uint32_t& error) {
  HMODULE loaded = LoadLibraryW(W(Text(path)));
  if (loaded == nullptr) {
    error = GetLastError();
    return false;
  }
  library = reinterpret_cast<LoadedLibrary*>(loaded);
  return true;
}

bool libraryEntry(LoadedLibrary* library, const char* name, LibraryFunction& entry,
                  uint32_t& error) {
  FARPROC found = GetProcAddress(reinterpret_cast<HMODULE>(library), name);
  if (found == nullptr) {
    error = GetLastError();
    return false;
  }
  entry = reinterpret_cast<LibraryFunction>(found);
  return true;
}

namespace {
// Carries the caller's procedure and argument through the single pointer CreateThread passes.
struct ThreadStart {
  ThreadProc proc;
  void* argument;
};

DWORD WINAPI threadTrampoline(void* parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  return start->proc(start->argument);
}
}  // namespace

// start lives on this stack frame. That is sound only because the function waits for the thread to
// end before returning. A stack size of 0 takes the executable's default. If GetExitCodeThread
// fails, the reported code is 0.
bool runThreadAndWait(uint64_t stackSize, ThreadProc proc, void* argument, uint32_t& exitCode) {
  ThreadStart start{proc, argument};
  UniqueHandle thread(CreateThread(nullptr, static_cast<SIZE_T>(stackSize), threadTrampoline,
                                   &start, 0, nullptr));
  if (!thread) return false;
  WaitForSingleObject(thread.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeThread(thread.get(), &code);
  exitCode = code;
  return true;
}

// --- Processes -------------------------------------------------------------------------------

bool startProcess(TextView application, bool waitForExit, uint32_t& exitCode) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // With no command line the new process receives the application name as its command line.
  if (!CreateProcessW(W(Text(application)), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  // Wrapping both handles closes them on every return. Closing them does not stop the child, so a
  // process that is not waited for keeps running.
  UniqueHandle processHandle(process.hProcess);
  UniqueHandle threadHandle(process.hThread);
  if (!waitForExit) return true;
  WaitForSingleObject(processHandle.get(), INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(processHandle.get(), &code);
  exitCode = code;
  return true;
}

namespace {
// Appends a path or argument in double quotes; false for one the command line cannot carry.
bool appendQuoted(TextView piece, Text& commandLine) {
  // A double quote would end the quoted piece early, and cmd would expand % even inside quotes.
  // Each accepted piece gets a leading space as its separator.
  if (piece.find_first_of(u"\"%") != TextView::npos) return false;
  commandLine += u" \"";
  commandLine += piece;
  commandLine += u'"';
  return true;
}
}  // namespace

// Starts a hidden cmd job that outlives this process. It runs the program, renames made to the
// name of kept if the program succeeds, then force-deletes made and each leftover, ignoring
// errors. The return value only tells whether the job started.
bool startDetachedJob(TextView program, const TextList& arguments, TextView made, TextView kept,
                      const TextList& leftovers) {
  Text shell = environmentVariable(u"ComSpec");
  if (shell.empty()) shell = u"cmd.exe";
  // cmd /s strips the outer quotes of /c's text and runs the rest as written: the program, then
  // on success the rename (ren never replaces a file and never asks), then the removals.
  Text job;
  bool carried = appendQuoted(program, job);
  for (const Text& argument : arguments) carried = carried && appendQuoted(argument, job);
  job += u" && ren";
  // ren takes a bare new name, so only the part after the last backslash is kept. For example,
  // C:\a\b.jar becomes b.jar. With no backslash, rfind gives npos, npos + 1 is 0, and the whole
  // string is used.
  TextView keptName = kept.substr(kept.rfind(u'\\') + 1);
  carried = carried && appendQuoted(made, job) && appendQuoted(keptName, job);
  // The parenthesis closes the group opened in the command line. A successful ren leaves made
  // gone, so its del then fails quietly and only the leftovers are removed.
  job += u" >nul 2>nul) & del /f /q";
  carried = carried && appendQuoted(made, job);
  for (const Text& leftover : leftovers) carried = carried && appendQuoted(leftover, job);
  job += u" >nul 2>nul";
  // cmd reads at most 8191 characters of a command.
  if (!carried || job.size() > 8000) return false;
  // /d skips AutoRun commands and /v:off keeps ! literal. The result has the form "shell" /d
  // /v:off /s /c "("prog" ... >nul 2>nul", and /s removes the outermost quotes.
  Text commandLine = u"\"" + shell + u"\" /d /v:off /s /c \"(" + job + u"\"";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The job runs with no console window, in its own process group and at below-normal priority.
  DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | BELOW_NORMAL_PRIORITY_CLASS;
  if (!CreateProcessW(W(shell), W(commandLine.data()), nullptr, nullptr, FALSE, flags, nullptr,
                      nullptr, &startup, &process)) {
    return false;
  }
  UniqueHandle processHandle(process.hProcess);
  UniqueHandle threadHandle(process.hThread);
  return true;
}

uint32_t currentProcessId() { return GetCurrentProcessId(); }

// --- Registry, read only ---------------------------------------------------------------------

namespace {

// Every root other than currentUser maps to HKEY_LOCAL_MACHINE.
HKEY rootKey(RegistryRoot root) {
  return root == RegistryRoot::currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

}  // namespace

TextList registrySubkeyNames(TextView key, bool use32BitView, RegistryRoot root) {
  TextList names;
  UniqueKey opened(rootKey(root), W(Text(key)), use32BitView);
  if (!opened) return names;
  // A key name has at most 255 characters.
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    // RegEnumKeyExW overwrites length with the name's length, so it must be reset before each
    // call. The loop ends at the first failure of any kind, including the end of the list.
    DWORD length = 256;
    if (RegEnumKeyExW(opened.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    names.push_back(ToText(name, length));
  }
  return names;
}

bool readRegistryText(TextView key, TextView name, bool use32BitView, Text& text,
                      RegistryRoot root) {
  UniqueKey opened(rootKey(root), W(Text(key)), use32BitView);
  if (!opened) return false;
  Text valueName(name);
  DWORD size = 0;
  if (RegQueryValueExW(opened.get(), W(valueName), nullptr, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size == 0) {
    return false;
  }
  // Data of any type is taken as UTF-16 text; an odd last byte and a missing terminator are
  // covered by the zeros beyond the data.
  Text buffer(size / 2 + 2, u'\0');
  DWORD read = size;
  if (RegQueryValueExW(opened.get(), W(valueName), nullptr, nullptr,
                       reinterpret_cast<BYTE*>(buffer.data()), &read) != ERROR_SUCCESS) {
    return false;
  }
  // Only the text up to the first null is kept, so a multi-string value yields its first string.
  text = buffer.substr(0, buffer.find(u'\0'));
  return true;
}

bool ownResourceData(uint16_t type, uint16_t name, uint16_t language, const uint8_t*& data,
                     size_t& size) {
  HMODULE image = GetModuleHandleW(nullptr);
  // Type and name are integer resource IDs, matched for the exact language given.
  HRSRC found = FindResourceExW(image, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name), language);
  if (!found) return false;
  // A loaded resource of the executable lives as long as the process; nothing is freed.
  HGLOBAL loaded = LoadResource(image, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return false;
  data = static_cast<const uint8_t*>(bytes);
  size = SizeofResource(image, found);
  return true;
}

// Ties this module's constants to the Windows values, so callers can compare the fields of
// ErrorBoxContext against them.
static_assert(kGuiSubsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI && kVisibleStation == WSF_VISIBLE);

ErrorBoxContext errorBoxContext() {
  ErrorBoxContext context;
  // koru.exe and koruw.exe are the same code and differ only in their headers' subsystem.
  const auto* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  // e_lfanew is the offset of the NT headers from the module's base address in memory.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  context.subsystem = nt->OptionalHeader.Subsystem;
  // A console-subsystem image returns with only subsystem set. Session and station flags are
  // filled only when their queries succeed.
  if (context.subsystem != IMAGE_SUBSYSTEM_WINDOWS_GUI) return context;
  DWORD session = 0;
  if (ProcessIdToSessionId(GetCurrentProcessId(), &session)) context.session = session;
  HWINSTA station = GetProcessWindowStation();  // not to be closed
  USEROBJECTFLAGS flags{};
  if (station && GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
    // WSF_VISIBLE in these flags marks a window station that has visible display surfaces.
    context.stationFlags = flags.dwFlags;
  }
  return context;
}

bool showErrorBox(TextView title, TextView message) {
  Text caption(title);
  Text text(message);
  // A box that cannot be made (no display, no desktop) fails at once with 0.
  return MessageBoxW(nullptr, W(text), caption.empty() ? nullptr : W(caption),
                     MB_OK | MB_ICONERROR | MB_SETFOREGROUND) != 0;
}

uint64_t steadyMilliseconds() {
  LARGE_INTEGER count{};
  LARGE_INTEGER frequency{};
  // Both always succeed on systems since Windows XP.
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  // A frequency that is not positive would make the division meaningless, so the tick count is
  // used instead.
  if (frequency.QuadPart <= 0) return GetTickCount64();
  // Dividing the frequency down to ticks per millisecond first avoids the overflow of count times
  // 1000. At 10,000,000 ticks per second that is 10,000 per millisecond, so a count of 50,000,000
  // gives 5000.
  return static_cast<uint64_t>(count.QuadPart / (frequency.QuadPart / 1000));
}

struct TraceOutput {
  HANDLE handle;
  bool owned;  // a file opened for the trace, not the standard error it was given
};

bool openStandardErrorOutput(TraceOutput*& output) {
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  // A process with no standard error gives a null or invalid handle, and no output is made.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  output = new TraceOutput{handle, false};
  return true;
}

bool openAppendedFileOutput(TextView path, TraceOutput*& output) {
  // Kept open for the life of the process: every line is appended to it as it happens.
  HANDLE handle = CreateFileW(W(Text(path)), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  output = new TraceOutput{handle, true};
  return true;
}

// Accepts null. A borrowed standard error handle is left open, and only the wrapper is deleted.
void closeTraceOutput(TraceOutput* output) {
  if (output == nullptr) return;
  if (output->owned) CloseHandle(output->handle);
  delete output;
}

// Each call makes one UTF-8 conversion and one WriteFile. The write's result is discarded, so a
// failure is never reported.
void writeUtf8(TraceOutput* output, TextView text) {
  if (output == nullptr || text.empty()) return;
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(text.data());
  int count = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_UTF8, 0, wide, count, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return;
  NarrowText bytes(static_cast<size_t>(length));
  WideCharToMultiByte(CP_UTF8, 0, wide, count, bytes.data(), length, nullptr, nullptr);
  DWORD written = 0;
  static_cast<void>(WriteFile(output->handle, bytes.data(), static_cast<DWORD>(length), &written, nullptr));
}

}  // namespace koru
