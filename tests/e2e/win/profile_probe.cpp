// profile_probe.exe: holds the in-memory INI reader (ProfileFile, as IniSettingsStore uses it)
// against the real profile functions, row by row of the table in
// src/settings/profile_file_cases_test.h.
//
// Usage: profile_probe.exe FOLDER
// For every row it writes FOLDER\<n>.ini and checks that, for buffers of several sizes,
// ProfileFile::readString writes what GetPrivateProfileStringW writes, that the value read in
// full with the doubling buffer is the row's expected one through both, and that a missing file
// reads as empty. Each difference is one line on standard output; the exit status is 0 when
// there is none, 1 otherwise, 2 for a wrong command line.
#include "support/win/windows.h"

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "settings/profile_file.h"
#include "settings/profile_file_cases_test.h"
#include "settings/settings_store.h"
#include "support/printable_test.h"
#include "support/win/wide.h"
#include "tool_support.h"

namespace {

using koru::printable;
using koru::Text;
using koru::TextView;

Text apiString(TextView section, TextView key, const Text& path, uint32_t size) {
  Text buffer(size, u'\0');
  uint32_t count = GetPrivateProfileStringW(koru::W(Text(section)), koru::W(Text(key)), L"",
                                            koru::W(buffer.data()), size, koru::W(path));
  return buffer.substr(0, count);
}

Text apiValue(TextView section, TextView key, const Text& path) {
  return koru::readProfileString(section, key, path);
}

int failures = 0;

void compare(const std::string& what, TextView expected, TextView actual) {
  if (expected == actual) return;
  ++failures;
  std::printf("FAIL %s\n  expected %s\n  actual   %s\n", what.c_str(), printable(expected).c_str(),
              printable(actual).c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_probe.exe FOLDER\n");
    return 2;
  }
  Text folder = koru::ToText(argv[1]);
  const uint32_t sizes[] = {2, 3, 4, 5, 6, 8, 255, 256, 257, 258, 511, 512, 513};
  int number = 0;
  int rows = 0;
  for (const koru::ProfileCase& c : koru::profileCases()) {
    Text path = folder + u"\\" + koru::ToText(std::to_wstring(++number).c_str()) + u".ini";
    std::vector<uint8_t> bytes = koru::profileCaseBytes(c, [](TextView text) {
      auto wide = reinterpret_cast<const wchar_t*>(text.data());
      return koru::e2e::toCodePage(CP_ACP, std::wstring_view(wide, text.size()));
    });
    if (!koru::e2e::writeFile(koru::W(path),
                              {reinterpret_cast<const char*>(bytes.data()), bytes.size()})) {
      std::printf("FAIL %s: cannot write %s\n", c.name, printable(path).c_str());
      return 1;
    }

    std::string row = std::string(c.name) + " [" + printable(c.section) + "] " + printable(c.key);
    koru::ProfileFile memory = koru::ProfileFile::read(path);
    for (uint32_t size : sizes) {
      compare(row + ", buffer of " + std::to_string(size), apiString(c.section, c.key, path, size),
              memory.readString(c.section, c.key, size));
    }
    compare(row + ", in full through the profile function", c.expected,
            apiValue(c.section, c.key, path));
    koru::IniSettingsStore store(path);
    compare(row + ", in full through IniSettingsStore", c.expected,
            koru::readSetting(store, c.section, c.key));
    ++rows;
  }
  Text missing = folder + u"\\missing.ini";
  compare("missing file", apiString(u"S", u"k", missing, 256),
          koru::ProfileFile::read(missing).readString(u"S", u"k", 256));
  std::printf("%d rows, %d differences\n", rows, failures);
  return failures == 0 ? 0 : 1;
}
