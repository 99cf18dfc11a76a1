// The contract of the platform seam as one table: what the calls of platform.h answer for a
// fixed set of files, INI files, registry keys and environment variables. The native unit test
// (platform_contract_test.cpp) holds every row against the stand-in; tests/e2e/win/
// platform_probe.cpp holds the same rows under Wine against the Win32 functions. Where the two
// disagree, the stand-in is wrong.
//
// Only the fixture differs between the builds: each writes contractFiles() below a scratch
// folder of its own and contractRegistry() into its registry, its own way, and defines
// environmentEntry(). The rows call platform.h alone; paths are in the launcher's backslash form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/printable_test.h"
#include "support/text.h"

namespace koru::contract {

// --- Calls the rows make for their effect ---------------------------------------------------

/// createFolder's answer as one number: 0 when made, otherwise the system error code.
inline uint32_t makeFolder(TextView path) {
  uint32_t error = 0;
  return createFolder(path, error) ? 0 : error;
}

/// Sets a variable; the reads that follow show whether it was set.
inline void setVariable(TextView name, TextView value) {
  static_cast<void>(setEnvironmentVariable(name, value));
}

// --- The fixture -----------------------------------------------------------------------------

/// The raw entry ("Name=value", the name as the environment block holds it) of the first
/// variable whose name equals `name` without regard to case; empty when there is none. Each
/// runner defines it: it reads the process environment beside the seam.
Text environmentEntry(TextView name);

/// A file (bytes) or, with `folder` set, a folder below the scratch root.
struct ContractFile {
  Text path;
  std::string bytes;
  bool folder = false;
};

inline std::string repeated(char unit, size_t count) { return std::string(count, unit); }

inline std::vector<ContractFile> contractFiles() {
  // The INI files are ASCII, so they read alike in any ANSI code page and in UTF-8.
  std::string plain =
      "[S]\r\n"
      "plain=v\r\n"
      "double=\"a b\"\r\n"
      "single='a b'\r\n"
      "inner=a \"b\" c\r\n"
      "blanks =  v  w  \r\n"
      ";comment=note\r\n"
      "#hash=note\r\n"
      "k=first\r\n"
      "K=second\r\n"
      "empty=\r\n"
      "bare\r\n"
      "bare=later\r\n"
      "[T]\r\n"
      "t=1\r\n"
      "[s]\r\n"
      "later=hidden\r\n"
      "[Long]\r\n"
      "u1025=" + repeated('x', 1025) + "\r\n"
      "u65536=" + repeated('x', 65536) + "\r\n"
      "q1025=\"" + repeated('x', 1025) + "\"\r\n"
      "q255=\"" + repeated('x', 255) + "\"\r\n"
      "q65535=\"" + repeated('x', 65535) + "\"\r\n";
  return {
      {u"files\\a.txt", "abcdef"},
      {u"files\\b.jar", ""},
      {u"files\\c.jar", "PK"},
      {u"files\\sub", "", true},
      {u"files\\sub\\inner.txt", "x"},
      {u"files\\empty", "", true},
      {u"profile\\plain.ini", plain},
  };
}

/// Windows' registry value types, as numbers the fixture writes.
enum class ValueType : uint32_t { none = 0, text = 1, expandableText = 2, binary = 3, number = 4,
                                  textList = 7 };

/// A key (with `type` none) or a value of one, in one view of one root. The data are the value's
/// UTF-16 units as stored, terminators included as given.
struct ContractValue {
  RegistryRoot root;
  bool in32BitView;
  Text key;
  Text name;
  ValueType type;
  Text data;
};

/// The key below which the fixture writes, in each root and view; runners remove it at the end.
inline constexpr TextView kRegistryKey = u"Software\\KoruContract";

// On 64-bit Windows, HKEY_LOCAL_MACHINE\Software is split between the native and the 32-bit view
// (the latter is Software\Wow6432Node) and HKEY_CURRENT_USER\Software is one key seen from both.
// The table keeps to keys below Software, where the stand-in models the same.
inline std::vector<ContractValue> contractRegistry() {
  const RegistryRoot machine = RegistryRoot::localMachine;
  const RegistryRoot user = RegistryRoot::currentUser;
  const Text nul(1, u'\0');
  const Text key(kRegistryKey);
  return {
      // Added out of order: the registry enumerates its own way.
      {machine, false, key + u"\\Types", u"sz", ValueType::text, u"text" + nul},
      {machine, false, key + u"\\Types", u"expand", ValueType::expandableText,
       u"%SystemRoot%\\x" + nul},
      {machine, false, key + u"\\Types", u"noNul", ValueType::text, u"abc"},
      {machine, false, key + u"\\Types", u"innerNul", ValueType::text, u"ab" + nul + u"cd" + nul},
      {machine, false, key + u"\\Types", u"list", ValueType::textList,
       u"a" + nul + u"b" + nul + nul},
      // The number 0x31 is stored as the bytes 31 00 00 00: the unit '1' and a NUL.
      {machine, false, key + u"\\Types", u"number", ValueType::number, u"1" + nul},
      {machine, false, key + u"\\Types", u"binary", ValueType::binary, u"xy"},
      {machine, false, key + u"\\Types", u"noData", ValueType::text, u""},
      {machine, false, key + u"\\Types", u"emptyText", ValueType::text, nul},
      {machine, false, key + u"\\Only64", u"", ValueType::none, u""},
      {machine, false, key + u"\\Both", u"Home", ValueType::text, u"native" + nul},
      {machine, true, key + u"\\Only32", u"Home", ValueType::text, u"only32" + nul},
      {machine, true, key + u"\\Both", u"Home", ValueType::text, u"wow" + nul},
      {user, false, key + u"\\User64", u"Home", ValueType::text, u"user" + nul},
      {user, true, key + u"\\User32", u"Home", ValueType::text, u"user32" + nul},
  };
}

// --- Results shown as text -------------------------------------------------------------------

inline Text shown(bool value) { return value ? u"true" : u"false"; }

/// A text read by a call that may fail.
inline Text shown(bool ok, const Text& text) { return ok ? text : u"(fails)"; }

/// Bytes read by a call that may fail, one unit per byte.
inline Text shown(bool ok, const std::vector<uint8_t>& bytes) {
  return ok ? Text(bytes.begin(), bytes.end()) : u"(fails)";
}

/// A list joined by '|', sorted first when its order is not part of the contract.
inline Text joined(TextList list, bool sorted = false) {
  if (sorted) std::sort(list.begin(), list.end());
  Text out;
  for (const Text& item : list) out += (out.empty() ? u"" : u"|") + item;
  return out;
}

// --- The table -------------------------------------------------------------------------------

/// One row: `call` makes its calls below the scratch root `r` (with its trailing backslash)
/// and shows what they answered; `expected` is what the real functions answer.
struct ContractCase {
  const char* name;
  Text (*call)(const Text& r);
  Text expected;
};

inline Text readBytes(const Text& path, uint64_t offset, size_t count) {
  std::vector<uint8_t> bytes;
  bool ok = readFileBytes(path, offset, count, bytes);
  return shown(ok, bytes);
}

inline Text readStart(const Text& path, size_t maxCount) {
  std::vector<uint8_t> bytes;
  bool ok = readFileStart(path, maxCount, bytes);
  return shown(ok, bytes);
}

inline Text readWhole(const Text& path) {
  std::vector<uint8_t> bytes;
  bool ok = readWholeFile(path, bytes);
  return shown(ok, bytes);
}

inline Text expanded(TextView text) {
  Text result;
  bool ok = expandEnvironmentStrings(text, result);
  return shown(ok, result);
}

inline Text registryText(RegistryRoot root, bool in32BitView, TextView key, TextView name) {
  Text text;
  bool ok = readRegistryText(key, name, in32BitView, text, root);
  return shown(ok, text);
}

inline Text plainIni(const Text& r) { return r + u"profile\\plain.ini"; }

inline std::vector<ContractCase> contractCases() {
  using R = const Text&;
  return {
      // --- Files and folders ---
      {"findsEntry: a file", [](R r) { return shown(findsEntry(r + u"files\\a.txt")); }, u"true"},
      {"findsEntry: a folder", [](R r) { return shown(findsEntry(r + u"files\\sub")); }, u"true"},
      {"findsEntry: missing", [](R r) { return shown(findsEntry(r + u"files\\none")); }, u"false"},
      {"findsEntry: a wildcard that matches", [](R r) { return shown(findsEntry(r + u"files\\*.jar")); },
       u"true"},
      {"findsEntry: a wildcard that matches nothing",
       [](R r) { return shown(findsEntry(r + u"files\\*.zip")); }, u"false"},
      {"findsEntry: a folder with a trailing backslash",
       [](R r) { return shown(findsEntry(r + u"files\\sub\\")); }, u"false"},
      {"findsEntry: a file with a trailing backslash",
       [](R r) { return shown(findsEntry(r + u"files\\a.txt\\")); }, u"false"},
      {"pathExists: a file", [](R r) { return shown(pathExists(r + u"files\\a.txt")); }, u"true"},
      {"pathExists: a folder", [](R r) { return shown(pathExists(r + u"files\\sub")); }, u"true"},
      {"pathExists: a wildcard never exists",
       [](R r) { return shown(pathExists(r + u"files\\a.tx?")); }, u"false"},
      {"findEntryNames: *.jar", [](R r) { return joined(findEntryNames(r + u"files\\*.jar"), true); },
       u"b.jar|c.jar"},
      {"findEntryNames: ?.txt", [](R r) { return joined(findEntryNames(r + u"files\\?.txt"), true); },
       u"a.txt"},
      {"findEntryNames: * lists the folder's own entries too",
       [](R r) { return joined(findEntryNames(r + u"files\\*"), true); },
       u".|..|a.txt|b.jar|c.jar|empty|sub"},
      {"findEntryNames: *.* matches names without a dot",
       [](R r) { return joined(findEntryNames(r + u"files\\*.*"), true); },
       u".|..|a.txt|b.jar|c.jar|empty|sub"},
      {"findEntryNames: a file's name", [](R r) { return joined(findEntryNames(r + u"files\\a.txt")); },
       u"a.txt"},
      {"findEntryNames: a folder's name", [](R r) { return joined(findEntryNames(r + u"files\\sub")); },
       u"sub"},
      {"findEntryNames: a folder with a trailing backslash",
       [](R r) { return joined(findEntryNames(r + u"files\\sub\\")); }, u""},
      {"findEntryNames: missing", [](R r) { return joined(findEntryNames(r + u"files\\none")); }, u""},
      {"findEntryNames: a pattern in a missing folder",
       [](R r) { return joined(findEntryNames(r + u"none\\*.jar")); }, u""},
      {"createFolder: new, then again",
       [](R r) {
         Text path = r + u"made";
         uint32_t first = makeFolder(path);
         uint32_t second = makeFolder(path);
         return decimalText(uint64_t{first}) + u"," + decimalText(uint64_t{second}) + u"," +
                shown(pathExists(path));
       },
       u"0,183,true"},
      {"createFolder: with a trailing backslash",
       [](R r) {
         Text made = decimalText(uint64_t{makeFolder(r + u"made2\\")});
         return made + u"," + shown(pathExists(r + u"made2"));
       },
       u"0,true"},
      {"createFolder: where a file is",
       [](R r) { return decimalText(uint64_t{makeFolder(r + u"files\\a.txt")}); }, u"183"},
      {"createFolder: a missing parent",
       [](R r) { return decimalText(uint64_t{makeFolder(r + u"none\\made")}); }, u"3"},
      {"removeEmptyFolder: an empty folder goes",
       [](R r) {
         Text path = r + u"gone";
         Text made = decimalText(uint64_t{makeFolder(path)});
         bool removed = removeEmptyFolder(path);
         return made + u"," + shown(removed) + u"," + shown(pathExists(path));
       },
       u"0,true,false"},
      {"removeEmptyFolder: a folder that holds a file stays",
       [](R r) {
         bool removed = removeEmptyFolder(r + u"files\\sub");
         return shown(removed) + u"," + shown(pathExists(r + u"files\\sub\\inner.txt"));
       },
       u"false,true"},
      {"removeEmptyFolder: a file stays",
       [](R r) {
         bool removed = removeEmptyFolder(r + u"files\\c.jar");
         return shown(removed) + u"," + shown(pathExists(r + u"files\\c.jar"));
       },
       u"false,true"},
      {"readFileBytes: inside", [](R r) { return readBytes(r + u"files\\a.txt", 2, 3); }, u"cde"},
      {"readFileBytes: to the end", [](R r) { return readBytes(r + u"files\\a.txt", 3, 3); }, u"def"},
      {"readFileBytes: beyond the end", [](R r) { return readBytes(r + u"files\\a.txt", 4, 3); },
       u"(fails)"},
      {"readFileBytes: an offset past the end", [](R r) { return readBytes(r + u"files\\a.txt", 10, 1); },
       u"(fails)"},
      {"readFileBytes: nothing at the end", [](R r) { return readBytes(r + u"files\\a.txt", 6, 0); }, u""},
      {"readFileBytes: missing file", [](R r) { return readBytes(r + u"files\\none", 0, 1); }, u"(fails)"},
      {"readFileBytes: a folder", [](R r) { return readBytes(r + u"files\\sub", 0, 1); }, u"(fails)"},
      {"readFileStart: fewer than the file holds", [](R r) { return readStart(r + u"files\\a.txt", 4); },
       u"abcd"},
      {"readFileStart: more than the file holds",
       [](R r) { return readStart(r + u"files\\a.txt", 100); }, u"abcdef"},
      {"readFileStart: an empty file", [](R r) { return readStart(r + u"files\\b.jar", 4); }, u""},
      {"readFileStart: missing file", [](R r) { return readStart(r + u"files\\none", 4); }, u"(fails)"},
      {"readFileStart: a folder", [](R r) { return readStart(r + u"files\\sub", 4); }, u"(fails)"},
      {"readWholeFile: a file", [](R r) { return readWhole(r + u"files\\a.txt"); }, u"abcdef"},
      {"readWholeFile: an empty file", [](R r) { return readWhole(r + u"files\\b.jar"); }, u""},
      {"readWholeFile: missing file", [](R r) { return readWhole(r + u"files\\none"); }, u"(fails)"},
      {"readWholeFile: a folder", [](R r) { return readWhole(r + u"files\\sub"); }, u"(fails)"},

      // --- Profile (INI) files ---
      {"profile: a plain value", [](R r) { return readProfileString(u"S", u"plain", plainIni(r)); }, u"v"},
      {"profile: names without regard to case",
       [](R r) { return readProfileString(u"s", u"PLAIN", plainIni(r)); }, u"v"},
      {"profile: one pair of double quotes goes",
       [](R r) { return readProfileString(u"S", u"double", plainIni(r)); }, u"a b"},
      {"profile: one pair of single quotes goes",
       [](R r) { return readProfileString(u"S", u"single", plainIni(r)); }, u"a b"},
      {"profile: inner quotes stay", [](R r) { return readProfileString(u"S", u"inner", plainIni(r)); },
       u"a \"b\" c"},
      {"profile: blanks around the value go, inner ones stay",
       [](R r) { return readProfileString(u"S", u"blanks", plainIni(r)); }, u"v  w"},
      {"profile: a comment-like line is a key",
       [](R r) { return readProfileString(u"S", u";comment", plainIni(r)); }, u"note"},
      {"profile: so is one after #", [](R r) { return readProfileString(u"S", u"#hash", plainIni(r)); },
       u"note"},
      {"profile: a comment-like line hides no key",
       [](R r) { return readProfileString(u"S", u"comment", plainIni(r)); }, u""},
      {"profile: the first of duplicate keys", [](R r) { return readProfileString(u"S", u"k", plainIni(r)); },
       u"first"},
      {"profile: a line without = is a key without a value",
       [](R r) { return readProfileString(u"S", u"bare", plainIni(r)); }, u""},
      {"profile: an empty value", [](R r) { return readProfileString(u"S", u"empty", plainIni(r)); }, u""},
      {"profile: only the first of duplicate sections is read",
       [](R r) { return readProfileString(u"S", u"later", plainIni(r)); }, u""},
      {"profile: a missing key", [](R r) { return readProfileString(u"S", u"none", plainIni(r)); }, u""},
      {"profile: a missing section", [](R r) { return readProfileString(u"None", u"plain", plainIni(r)); },
       u""},
      {"profile: a missing file",
       [](R r) { return readProfileString(u"S", u"plain", r + u"profile\\none.ini"); }, u""},
      {"profile: 1,025 units", [](R r) { return readProfileString(u"Long", u"u1025", plainIni(r)); },
       Text(1025, u'x')},
      {"profile: 65,536 units", [](R r) { return readProfileString(u"Long", u"u65536", plainIni(r)); },
       Text(65536, u'x')},
      {"profile: 1,025 units in quotes", [](R r) { return readProfileString(u"Long", u"q1025", plainIni(r)); },
       Text(1025, u'x')},
      // The profile function copies the quoted value, then drops its last unit for the closing
      // quote; when the value fills the buffer exactly, the unit dropped is the value's own and
      // the count does not look cut. With a buffer that doubles from 256, that happens for
      // 255, 511, ... 65,535 units.
      {"profile: 255 units in quotes lose one",
       [](R r) { return readProfileString(u"Long", u"q255", plainIni(r)); }, Text(254, u'x')},
      {"profile: 65,535 units in quotes lose one",
       [](R r) { return readProfileString(u"Long", u"q65535", plainIni(r)); }, Text(65534, u'x')},
      {"profile: written to a new file, read back",
       [](R r) {
         Text path = r + u"profile\\new.ini";
         bool written = writeProfileString(u"W", u"k", u"v w", path);
         return shown(written) + u"," + readProfileString(u"W", u"k", path);
       },
       u"true,v w"},
      // Were "w" a section of its own after "W", the lookup would still find "1" in the first.
      {"profile: a value written again replaces the first",
       [](R r) {
         Text path = r + u"profile\\again.ini";
         bool written = writeProfileString(u"W", u"k", u"1", path) &&
                        writeProfileString(u"w", u"K", u"2", path) &&
                        writeProfileString(u"X", u"k", u"3", path);
         return shown(written) + u"," + readProfileString(u"W", u"k", path) + u"," +
                readProfileString(u"X", u"k", path);
       },
       u"true,2,3"},
      {"profile: a quoted value written reads without its quotes",
       [](R r) {
         Text path = r + u"profile\\quoted.ini";
         bool written = writeProfileString(u"W", u"k", u"\"a b\"", path);
         return shown(written) + u"," + readProfileString(u"W", u"k", path);
       },
       u"true,a b"},
      {"profile: a long value written reads back whole",
       [](R r) {
         Text path = r + u"profile\\long.ini";
         bool written = writeProfileString(u"W", u"k", Text(70000, u'y'), path);
         return shown(written) + u"," + readProfileString(u"W", u"k", path);
       },
       u"true," + Text(70000, u'y')},

      // --- Environment ---
      {"environment: set, then read",
       [](R) {
         setVariable(u"KoruContractA", u"1");
         return environmentVariable(u"KoruContractA");
       },
       u"1"},
      {"environment: names without regard to case",
       [](R) {
         setVariable(u"KoruContractB", u"2");
         return environmentVariable(u"KORUCONTRACTB") + u"," + environmentVariable(u"korucontractb");
       },
       u"2,2"},
      {"environment: set again in another case",
       [](R) {
         setVariable(u"KoruContractC", u"1");
         setVariable(u"KORUCONTRACTC", u"2");
         return environmentVariable(u"KoruContractC") + u"," + environmentEntry(u"KoruContractC");
       },
       u"2,KORUCONTRACTC=2"},
      {"environment: an unset variable", [](R) { return environmentVariable(u"KoruContractNone"); }, u""},
      {"environment: set empty",
       [](R) {
         setVariable(u"KoruContractEmpty", u"");
         return environmentVariable(u"KoruContractEmpty") + u"," + environmentEntry(u"KoruContractEmpty") +
                u"," + expanded(u"[%KoruContractEmpty%]");
       },
       u",KoruContractEmpty=,[]"},
      {"expand: a reference",
       [](R) {
         setVariable(u"KoruContractD", u"d");
         return expanded(u"a%KoruContractD%b%koruCONTRACTd%");
       },
       u"adbd"},
      {"expand: an unknown reference stays", [](R) { return expanded(u"a%KoruContractNone%b"); },
       u"a%KoruContractNone%b"},
      {"expand: the closing % of an unknown reference opens nothing",
       [](R) {
         setVariable(u"KoruContractD", u"d");
         return expanded(u"%KoruContractNone%KoruContractD%");
       },
       u"%KoruContractNone%KoruContractD%"},
      {"expand: %% stays", [](R) { return expanded(u"a%%b"); }, u"a%%b"},
      {"expand: a lone % stays", [](R) { return expanded(u"50% off"); }, u"50% off"},
      {"expand: a value that holds % is not expanded again",
       [](R) {
         setVariable(u"KoruContractD", u"d");
         setVariable(u"KoruContractP", u"%KoruContractD%");
         return expanded(u"%KoruContractP%,%KoruContractP%KoruContractD%");
       },
       u"%KoruContractD%,%KoruContractD%KoruContractD%"},
      {"expand: nothing to expand", [](R) { return expanded(u""); }, u""},

      // --- Registry ---
      {"registry: subkeys in the native view",
       [](R) { return joined(registrySubkeyNames(kRegistryKey, false)); }, u"Both|Only64|Types"},
      {"registry: subkeys in the 32-bit view",
       [](R) { return joined(registrySubkeyNames(kRegistryKey, true)); }, u"Both|Only32"},
      {"registry: a key in each view",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\Both";
         return registryText(RegistryRoot::localMachine, false, key, u"Home") + u"," +
                registryText(RegistryRoot::localMachine, true, key, u"Home");
       },
       u"native,wow"},
      {"registry: a key of one view only",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\Only32";
         return registryText(RegistryRoot::localMachine, false, key, u"Home") + u"," +
                registryText(RegistryRoot::localMachine, true, key, u"Home");
       },
       u"(fails),only32"},
      {"registry: the current user's keys from the native view",
       [](R) {
         return joined(registrySubkeyNames(kRegistryKey, false, RegistryRoot::currentUser));
       },
       u"User32|User64"},
      {"registry: the current user's keys from the 32-bit view",
       [](R) { return joined(registrySubkeyNames(kRegistryKey, true, RegistryRoot::currentUser)); },
       u"User32|User64"},
      {"registry: a current user's value from both views",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\User32";
         return registryText(RegistryRoot::currentUser, false, key, u"Home") + u"," +
                registryText(RegistryRoot::currentUser, true, key, u"Home");
       },
       u"user32,user32"},
      {"registry: names without regard to case",
       [](R) {
         return registryText(RegistryRoot::localMachine, false, u"SOFTWARE\\korucontract\\types", u"SZ");
       },
       u"text"},
      {"registry: REG_EXPAND_SZ stays unexpanded",
       [](R) {
         return registryText(RegistryRoot::localMachine, false, Text(kRegistryKey) + u"\\Types", u"expand");
       },
       u"%SystemRoot%\\x"},
      {"registry: text without its NUL",
       [](R) {
         return registryText(RegistryRoot::localMachine, false, Text(kRegistryKey) + u"\\Types", u"noNul");
       },
       u"abc"},
      {"registry: text up to the first NUL",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\Types";
         return registryText(RegistryRoot::localMachine, false, key, u"innerNul") + u"," +
                registryText(RegistryRoot::localMachine, false, key, u"list");
       },
       u"ab,a"},
      {"registry: other types read as text too",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\Types";
         return registryText(RegistryRoot::localMachine, false, key, u"number") + u"," +
                registryText(RegistryRoot::localMachine, false, key, u"binary");
       },
       u"1,xy"},
      {"registry: a value without data fails, an empty text does not",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\Types";
         return registryText(RegistryRoot::localMachine, false, key, u"noData") + u"," +
                registryText(RegistryRoot::localMachine, false, key, u"emptyText") + u".";
       },
       u"(fails),."},
      {"registry: a missing value, key or default value",
       [](R) {
         Text key = Text(kRegistryKey) + u"\\Types";
         return registryText(RegistryRoot::localMachine, false, key, u"none") + u"," +
                registryText(RegistryRoot::localMachine, false, Text(kRegistryKey) + u"\\None", u"sz") +
                u"," + registryText(RegistryRoot::localMachine, false, key, u"") + u"," +
                joined(registrySubkeyNames(Text(kRegistryKey) + u"\\None", false));
       },
       u"(fails),(fails),(fails),"},
      {"registry: a key with no subkeys",
       [](R) { return joined(registrySubkeyNames(Text(kRegistryKey) + u"\\Types", false)) + u"."; }, u"."},
  };
}

}  // namespace koru::contract
