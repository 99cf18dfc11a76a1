// companion.exe: stands in for a paired product that the launcher starts instead of the JVM.
//
// All its files lie beside it:
//   cmdline.txt   written at start: its own command line (GetCommandLineW) as UTF-8, nothing else
//   exitcode.txt  read: its exit code as hex digits (e.g. C0000123); 0 when the file is missing
//   hold          while this file exists (at most a minute) it waits before it ends, so that a
//                 test can tell whether its starter waited for it
//   ended.txt     written last, just before it ends
#include "support/win/windows.h"

#include <cstdlib>
#include <string>

#include "tool_support.h"

namespace {

using namespace koru::e2e;

// Written under another name first and then renamed, so that a reader never sees half of it.
void publishFile(const std::wstring& path, const std::string& bytes) {
  std::wstring partial = path + L".partial";
  if (writeFile(partial.c_str(), bytes)) {
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
}

UINT exitCode(const std::wstring& path) {
  std::string digits;
  readFile(path.c_str(), digits);
  return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 16));
}

}  // namespace

int wmain();
int wmain() {
  std::wstring folder = moduleFolder();
  publishFile(folder + L"cmdline.txt", toUtf8(GetCommandLineW()));
  std::wstring hold = folder + L"hold";
  for (int i = 0; i < 1200 && GetFileAttributesW(hold.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  UINT code = exitCode(folder + L"exitcode.txt");
  publishFile(folder + L"ended.txt", "");
  ExitProcess(code);
}
