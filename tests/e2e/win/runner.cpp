// runner.exe: starts one process with an exact command line and records its full exit status.
//
// Seen from Linux, a Wine process's exit status is cut to 8 bits; the end-to-end tests need all
// 32 (the launcher's failure status is 0xFFFFFFFF), so they start koru.exe through this runner.
//
// Usage: runner.exe REQUEST-FILE
// The request file is UTF-8 text, one "key value" per line; in values, %XX stands for the byte
// 0xXX, so that any text (blanks at the ends, tabs, line breaks) can be written.
//   exe PATH        the executable (lpApplicationName)
//   cmd TEXT        the command line, handed to CreateProcessW unchanged; given more than once,
//                   one child per line, all started at once (created suspended, then resumed
//                   one right after the other), with one status line each, in order
//   cwd FOLDER      the child's working folder
//   set NAME=VALUE  an environment variable for the child (repeatable)
//   unset NAME      removes a variable from the child's environment (repeatable)
//   timeout MS      the child is ended with status 0xDEADDEAD after this long (default 60000)
//   repeat N        runs the child N times (default 1), for the start-up benchmark
//   handles none    the child gets no standard handles, as a program started from the desktop
//   status FILE     receives the exit status as 8 hex digits and a line feed ("timeout" when
//                   the child had to be ended); with repeat, one line per run: the status, a
//                   blank and the wall time from CreateProcessW to the end, in microseconds
// The child shares the runner's standard handles. The runner's own exit status is 0 when the
// child ran, 2 when the request could not be carried out (the reason goes to standard error).
#include "support/win/windows.h"

#include <cstdio>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

using namespace koru::e2e;

int fail(const char* what) {
  std::fprintf(stderr, "runner: %s (error %lu)\n", what, GetLastError());
  return 2;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::wstring decode(const std::string& escaped) {
  std::string bytes;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%' && i + 2 < escaped.size() && hexValue(escaped[i + 1]) >= 0 &&
        hexValue(escaped[i + 2]) >= 0) {
      bytes += static_cast<char>(hexValue(escaped[i + 1]) * 16 + hexValue(escaped[i + 2]));
      i += 2;
    } else {
      bytes += escaped[i];
    }
  }
  return fromUtf8(bytes);
}

struct Request {
  std::wstring exe, cwd, status;
  std::vector<std::wstring> commandLines;
  DWORD timeout = 60000;
  unsigned repeat = 1;
  bool noHandles = false;
};

bool parseRequest(const std::string& text, Request& request) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    size_t blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::wstring value = blank == std::string::npos ? std::wstring() : decode(line.substr(blank + 1));
    if (key == "exe") {
      request.exe = value;
    } else if (key == "cmd") {
      request.commandLines.push_back(value);
    } else if (key == "cwd") {
      request.cwd = value;
    } else if (key == "status") {
      request.status = value;
    } else if (key == "timeout") {
      request.timeout = static_cast<DWORD>(_wtoi(value.c_str()));
    } else if (key == "repeat") {
      request.repeat = static_cast<unsigned>(_wtoi(value.c_str()));
    } else if (key == "set") {
      size_t equals = value.find(L'=', 1);
      if (equals == std::wstring::npos) return false;
      SetEnvironmentVariableW(value.substr(0, equals).c_str(), value.substr(equals + 1).c_str());
    } else if (key == "handles") {
      request.noHandles = value == L"none";
    } else if (key == "unset") {
      SetEnvironmentVariableW(value.c_str(), nullptr);
    } else {
      return false;
    }
  }
  if (request.commandLines.empty()) request.commandLines.emplace_back();
  return !request.exe.empty() && !request.status.empty() && request.repeat > 0 &&
         (request.commandLines.size() == 1 || request.repeat == 1);
}

// Lets the child share this process's standard handles, whatever Wine made them from.
void shareStandardHandles(STARTUPINFOW& startup) {
  startup.dwFlags |= STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
  }
}

void prepareStartup(const Request& request, STARTUPINFOW& startup) {
  startup.cb = sizeof startup;
  if (request.noHandles) {
    startup.dwFlags |= STARTF_USESTDHANDLES;  // all three null
  } else {
    shareStandardHandles(startup);
  }
}

bool startChild(const Request& request, const std::wstring& command, DWORD flags, PROCESS_INFORMATION& process) {
  STARTUPINFOW startup{};
  prepareStartup(request, startup);
  // CreateProcessW may write into the command line buffer, so it gets a private copy.
  std::vector<wchar_t> commandLine(command.begin(), command.end());
  commandLine.push_back(L'\0');
  // Wine fails a process creation now and then with ERROR_INTERNAL_ERROR when many start at once
  // on a loaded machine; the child never ran then, so trying again changes nothing it sees.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(request.exe.c_str(), commandLine.data(), nullptr, nullptr, !request.noHandles, flags,
                       nullptr, request.cwd.empty() ? nullptr : request.cwd.c_str(), &startup, &process)) {
      return true;
    }
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 5) return false;
    Sleep(200);
  }
}

// The status line of an ended child, or "timeout" once it has been ended after `wait` ms.
std::string finishChild(HANDLE process, DWORD wait) {
  if (WaitForSingleObject(process, wait) != WAIT_OBJECT_0) {
    TerminateProcess(process, 0xDEADDEADu);
    WaitForSingleObject(process, INFINITE);
    return "timeout";
  }
  DWORD status = 0;
  GetExitCodeProcess(process, &status);
  char line[16];
  std::snprintf(line, sizeof line, "%08lX", status);
  return line;
}

// Several children at once: all are created suspended and then let go together, so that they
// race each other from their first instruction on.
int runTogether(const Request& request) {
  std::vector<PROCESS_INFORMATION> children;
  for (const std::wstring& command : request.commandLines) {
    PROCESS_INFORMATION process{};
    if (!startChild(request, command, CREATE_SUSPENDED, process)) {
      for (PROCESS_INFORMATION& child : children) TerminateProcess(child.hProcess, 0xDEADDEADu);
      return fail("CreateProcessW failed");
    }
    children.push_back(process);
  }
  for (PROCESS_INFORMATION& child : children) ResumeThread(child.hThread);
  ULONGLONG deadline = GetTickCount64() + request.timeout;
  std::string report;
  for (PROCESS_INFORMATION& child : children) {
    ULONGLONG now = GetTickCount64();
    report += finishChild(child.hProcess, now < deadline ? static_cast<DWORD>(deadline - now) : 0) + "\n";
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  if (!writeFile(request.status.c_str(), report)) return fail("cannot write the status file");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: runner.exe REQUEST-FILE\n");
    return 2;
  }
  std::string text;
  if (!readFile(argv[1], text)) return fail("cannot read the request file");
  Request request;
  if (!parseRequest(text, request)) return fail("malformed request");
  if (request.commandLines.size() > 1) return runTogether(request);

  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  std::string report;
  for (unsigned run = 0; run < request.repeat; ++run) {
    PROCESS_INFORMATION process{};
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    if (!startChild(request, request.commandLines.front(), 0, process)) return fail("CreateProcessW failed");
    CloseHandle(process.hThread);
    std::string line = finishChild(process.hProcess, request.timeout);
    QueryPerformanceCounter(&end);
    if (request.repeat > 1 && line != "timeout") {
      long long micros = (end.QuadPart - begin.QuadPart) * 1000000 / frequency.QuadPart;
      line += " " + std::to_string(micros);
    }
    CloseHandle(process.hProcess);
    report += line;
    report += '\n';
  }
  if (!writeFile(request.status.c_str(), report)) return fail("cannot write the status file");
  return 0;
}
