// The seam to the operating system: every call the launcher makes to Win32 goes through these
// functions. platform_win.cpp holds the thin Win32 implementation; platform_posix.cpp a native
// stand-in on which the portable core runs in the unit tests (backslashes in paths become
// slashes there). No Win32 type crosses this header.
//
// Every function that can fail answers [[nodiscard]] bool, true when done. What it produces
// comes back through reference parameters, untouched on failure; where callers need the
// system's error code, `error` receives it on failure. Queries whose answer already covers
// "missing" answer values: environmentVariable (empty when unset), the name lists (empty),
// findsEntry and pathExists (yes or no), processCommandLine, the memory figures and isWindowsNt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace koru {

inline constexpr uint32_t kErrorAlreadyExists = 183;  // ERROR_ALREADY_EXISTS
inline constexpr uint32_t kMaxPath = 260;             // MAX_PATH, terminating zero included

// --- Process -------------------------------------------------------------------------------

/// The full path of the running executable.
[[nodiscard]] bool queryModulePath(Text& path, uint32_t& error);

/// The whole command line, program name included, as the starting process wrote it.
Text processCommandLine();

/// Makes conversions on this thread follow the system default locale's ANSI code page.
[[nodiscard]] bool useSystemDefaultThreadLocale();

/// Total physical memory, and the process's unreserved and uncommitted user address space.
uint64_t totalPhysicalMemory();
uint64_t availableVirtualMemory();

/// Whether the system belongs to the NT family.
bool isWindowsNt();

// --- Text at the narrow edges ----------------------------------------------------------------

/// UTF-16 to narrow text in the thread's ANSI code page; unmapped characters become the code
/// page's default character.
NarrowText toNarrow(TextView text);
Text fromNarrow(std::string_view text);

/// UTF-16 to narrow text as the JVM reads its options: in the thread's ANSI code page, or in
/// UTF-8 when the process runs with UTF-8 as its ANSI code page. False when some character has no
/// exact form there (none is replaced by a look-alike or the default character).
[[nodiscard]] bool toJvmNarrow(TextView text, NarrowText& narrow);

/// Narrow text in the system's ANSI code page (not the thread's), as the profile functions read
/// an INI file without a byte-order mark.
Text fromSystemCodePage(std::string_view text);

/// UTF-8 text, as the profile functions read an INI file that begins with the UTF-8 byte-order
/// mark.
Text fromUtf8Bytes(std::string_view text);

// --- Environment -----------------------------------------------------------------------------

/// The value of a variable; an unset variable gives an empty text.
Text environmentVariable(TextView name);
[[nodiscard]] bool setEnvironmentVariable(TextView name, TextView value);

/// %NAME% references replaced by their values (unknown ones stay as written). False when the
/// system cannot expand the text.
[[nodiscard]] bool expandEnvironmentStrings(TextView text, Text& expanded);

// --- File system -----------------------------------------------------------------------------

/// Whether a directory search finds an entry for the path (wildcards allowed).
bool findsEntry(TextView path);

/// Whether a directory search finds an entry for the path (a folder counts). A wildcard would
/// let the search match some other entry; no file name holds one, so such a path never exists.
inline bool pathExists(TextView path) {
  return path.find_first_of(u"*?") == TextView::npos && findsEntry(path);
}

/// The names (not paths) of every entry matching the pattern, in the order the file system
/// lists them.
TextList findEntryNames(TextView pattern);

/// The short (8.3) form of an existing path; false when the path does not exist or the volume
/// keeps no short names.
[[nodiscard]] bool shortPathName(TextView path, Text& shortPath);

/// Creates one folder; an existing one fails with kErrorAlreadyExists.
[[nodiscard]] bool createFolder(TextView path, uint32_t& error);

/// Removes a folder; false when it is not empty or cannot be removed.
[[nodiscard]] bool removeEmptyFolder(TextView path);

/// The size, last-write time (in the system's own units) and kind of a file or folder.
struct FileStamp {
  uint64_t size = 0;
  uint64_t time = 0;
  bool folder = false;
};

/// The stamp of an existing file or folder; false when there is none or it cannot be read.
[[nodiscard]] bool fileStamp(TextView path, FileStamp& stamp);

/// A path as a JVM option names it: as it stands on Windows (the native stand-in gives the
/// native form).
Text optionPath(TextView path);

/// Creates an empty file; false when it exists already or cannot be made.
[[nodiscard]] bool createEmptyFile(TextView path);

/// Removes a file; false when it is missing, open elsewhere without leave, or cannot be removed.
[[nodiscard]] bool removeFile(TextView path);

/// Gives a file a new name in the same volume in one step; false, with nothing changed, when
/// `to` exists already or the file cannot be renamed.
[[nodiscard]] bool renameFileNoReplace(TextView from, TextView to);

/// Makes the folder the process's current folder.
[[nodiscard]] bool setCurrentFolder(TextView path);

/// Reads `count` bytes at `offset` of a file; false when the file cannot be opened or is short.
[[nodiscard]] bool readFileBytes(TextView path, uint64_t offset, size_t count,
                                 std::vector<uint8_t>& bytes);

/// Reads the first bytes of a file, at most `maxCount` of them (fewer when the file is
/// shorter); false when the file cannot be opened or read.
[[nodiscard]] bool readFileStart(TextView path, size_t maxCount, std::vector<uint8_t>& bytes);

/// Reads a whole file; false when it cannot be opened or read. Others may read and write the
/// file meanwhile, as with the profile functions.
[[nodiscard]] bool readWholeFile(TextView path, std::vector<uint8_t>& bytes);

// --- Profile (INI) files ---------------------------------------------------------------------
// Through the profile functions. A path that is not a full path names a file in the Windows
// folder.

/// The whole value of `key` in `section`, however long; empty when the file, the section or
/// the key is missing.
Text readProfileString(TextView section, TextView key, TextView path);

[[nodiscard]] bool writeProfileString(TextView section, TextView key, TextView value,
                                      TextView path);

// --- Libraries and threads -------------------------------------------------------------------

/// A loaded library: the system's own handle behind a type of its own.
struct LoadedLibrary;

/// Loads a library for the life of the process.
[[nodiscard]] bool loadLibrary(TextView path, LoadedLibrary*& library, uint32_t& error);

/// Any exported function; it is converted to its own type before it is called.
using LibraryFunction = void (*)();

/// The address of an exported function.
[[nodiscard]] bool libraryEntry(LoadedLibrary* library, const char* name, LibraryFunction& entry,
                                uint32_t& error);

using ThreadProc = uint32_t (*)(void* argument);

/// Starts a thread with the given initial stack size (0: the executable's default) and waits
/// for it without a time-out. False when the thread cannot be started.
[[nodiscard]] bool runThreadAndWait(uint64_t stackSize, ThreadProc proc, void* argument,
                                    uint32_t& exitCode);

// --- Processes -------------------------------------------------------------------------------

/// Starts an executable by its path alone (its command line is the path itself; no handles
/// inherited; this process's environment and current folder); false when it cannot be started.
/// With `waitForExit` waits without time limit and stores its exit code (0 when that cannot be
/// read); otherwise `exitCode` is untouched.
[[nodiscard]] bool startProcess(TextView application, bool waitForExit, uint32_t& exitCode);

// --- The launch trace's output ---------------------------------------------------------------

/// A steady clock in milliseconds; only differences between two readings mean anything.
uint64_t steadyMilliseconds();

/// Where trace lines go: the process's standard error, or a file opened for appending.
struct TraceOutput;

/// The standard error handle of the process; false when it has none.
[[nodiscard]] bool openStandardErrorOutput(TraceOutput*& output);

/// The file at `path`, created when missing, opened for appending (others may read and write
/// it meanwhile). It stays open for the life of the process.
[[nodiscard]] bool openAppendedFileOutput(TextView path, TraceOutput*& output);

/// Closes a file output and frees either kind; standard error stays open.
void closeTraceOutput(TraceOutput* output);

/// Writes the text as UTF-8 with one write, so that lines written from several threads do not
/// mix. A failed write is ignored.
void writeUtf8(TraceOutput* output, TextView text);

/// Starts `program` with `arguments` as a job of its own that outlives this process: no window,
/// no inherited handles, below normal priority. When the program ends with status 0 the job
/// renames `made` to `kept` (a name in the same folder) unless `kept` exists; then it removes
/// `made` and `leftovers` (files still there). False when the job cannot be started, when a
/// path or argument holds a character the job's command line cannot carry (a double quote or a
/// percent sign), or when they are too long for it together (about 8000 characters).
[[nodiscard]] bool startDetachedJob(TextView program, const TextList& arguments, TextView made,
                                    TextView kept, const TextList& leftovers);

/// The identifier of this process.
uint32_t currentProcessId();

// --- Registry, read only ---------------------------------------------------------------------
// Keys under HKEY_LOCAL_MACHINE (or HKEY_CURRENT_USER), opened with KEY_READ, or with
// KEY_READ | KEY_WOW64_32KEY when `use32BitView` is set (the 32-bit registry as a 32-bit process
// sees it). Every key opened here is closed before the call returns.

enum class RegistryRoot { localMachine, currentUser };

/// The names of the subkeys of `key`, in the order the registry enumerates them; empty when the
/// key cannot be opened.
TextList registrySubkeyNames(TextView key, bool use32BitView,
                             RegistryRoot root = RegistryRoot::localMachine);

/// A value of `key` read as UTF-16 text up to its first NUL, whatever its registry type. False
/// when the key cannot be opened, or the value is missing, holds no data or cannot be read.
[[nodiscard]] bool readRegistryText(TextView key, TextView name, bool use32BitView, Text& text,
                                    RegistryRoot root = RegistryRoot::localMachine);

// --- The launcher's own image ----------------------------------------------------------------

/// The data of a resource of the running executable, found by integer type, integer name and
/// language (the neutral language 0 leaves the choice to the system's language fallback). The
/// bytes stay valid for the life of the process. False when the image holds no
/// such resource or it cannot be loaded.
[[nodiscard]] bool ownResourceData(uint16_t type, uint16_t name, uint16_t language,
                                   const uint8_t*& data, size_t& size);

inline constexpr uint16_t kGuiSubsystem = 2;    // IMAGE_SUBSYSTEM_WINDOWS_GUI
inline constexpr uint32_t kVisibleStation = 1;  // WSF_VISIBLE

/// What the system says about where the running launcher is, as far as it decides whether an
/// error box could reach a user (errorBoxCanBeSeen in platform/error_line.h).
struct ErrorBoxContext {
  uint16_t subsystem = 0;                // in the executable's own headers (0 when unread)
  std::optional<uint32_t> session;       // the process's session; empty when it cannot be read
  std::optional<uint32_t> stationFlags;  // UOI_FLAGS of its window station; empty likewise
};

/// The context of the running launcher. Session and station are read for the GUI subsystem
/// alone: for any other the answer is no box anyway, and reading the station loads user32.
ErrorBoxContext errorBoxContext();

/// Shows an error message in a modal box with an OK button, titled `title`, and returns once
/// the box is closed; false when no box could be made (no display, no desktop).
[[nodiscard]] bool showErrorBox(TextView title, TextView message);

}  // namespace koru
