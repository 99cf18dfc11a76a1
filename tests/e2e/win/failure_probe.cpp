// failure_probe.exe: shows that, built as the launcher is (no exceptions, failure_win.cpp's
// operator new and standard-library failure helpers), exhausted memory and the standard
// library's own failures end the process as the text layer's fatal failures do.
//
// Usage: failure_probe.exe            runs every case below as a child of its own and checks the
//                                     child's full exit status; prints one line per case and
//                                     ends with 0 when every status is the expected one, else 1
//        failure_probe.exe CASE       (the child) does what CASE names
#include "support/win/windows.h"

#include <cstdio>
#include <vector>

#include "support/failure.h"
#include "support/text.h"

namespace {

struct FailureCase {
  const wchar_t* name;
  DWORD status;
};

// The child's work; a case that returns did not fail as it should.
int runChild(const wchar_t* name) {
  koru::installAllocationFailureHandler();
  volatile size_t huge = size_t(1) << 62;
  if (lstrcmpW(name, L"operator-new") == 0) {
    char* volatile block = new char[huge];
    return block != nullptr;
  }
  if (lstrcmpW(name, L"text-allocation") == 0) {
    // Within the text's largest size, but more than any system gives.
    koru::Text text(huge >> 2, u'x');
    return static_cast<int>(text.size());
  }
  if (lstrcmpW(name, L"text-too-long") == 0) {
    koru::Text text;
    text.reserve(text.max_size() + 1);
    return 0;
  }
  if (lstrcmpW(name, L"position-out-of-range") == 0) {
    koru::Text text(u"abc");
    return static_cast<int>(text.substr(4 + huge % 2).size());
  }
  if (lstrcmpW(name, L"null-text") == 0) {
    const char16_t* volatile missing = nullptr;
    koru::Text text(missing);
    return static_cast<int>(text.size());
  }
  if (lstrcmpW(name, L"launcher-error") == 0) koru::raiseLauncherError(koru::kErrorOutOfMemory);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc == 2) return runChild(argv[1]);
  // The system's handling of an unhandled exception would open a debugger or a report dialog.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  const FailureCase cases[] = {
      {L"operator-new", 0xC0000017},           {L"text-allocation", 0xC0000017},
      {L"text-too-long", 0xC000001D},          {L"position-out-of-range", 0xC000001D},
      {L"null-text", 0xC000001D},              {L"launcher-error", 0xC0000017},
  };
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  int failures = 0;
  for (const FailureCase& c : cases) {
    wchar_t commandLine[2 * MAX_PATH];
    wsprintfW(commandLine, L"\"%s\" %s", self, c.name);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    DWORD status = 0;
    if (CreateProcessW(self, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
      WaitForSingleObject(process.hProcess, INFINITE);
      GetExitCodeProcess(process.hProcess, &status);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    bool ok = status == c.status;
    if (!ok) ++failures;
    std::printf("%s %ls: status 0x%08lX, expected 0x%08lX\n", ok ? "ok  " : "FAIL", c.name,
                static_cast<unsigned long>(status), static_cast<unsigned long>(c.status));
  }
  return failures == 0 ? 0 : 1;
}
