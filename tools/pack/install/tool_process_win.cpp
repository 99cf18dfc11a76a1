/*
 * Windows versions of the tool helpers. SearchPathW looks the program up. For a run, the arguments
 * are joined into one quoted command line, and CreateProcessW starts the program with an
 * inheritable log-file handle as its standard output and error; the parent then waits for its exit
 * code.
 */
#include "support/win/windows.h"

#include "support/text.h"
#include "install/tool_process.h"

namespace koru::pack {

namespace {

std::wstring wide(const std::string& utf8) {
  std::u16string text = fromUtf8(utf8);
  return std::wstring(text.begin(), text.end());
}

// One argument as the C runtime of the started program splits it again.
void appendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

bool programExists(const std::string& name) {
  wchar_t found[MAX_PATH];
  // SearchPathW adds ".exe" only when the name has no extension of its own.
  return SearchPathW(nullptr, wide(name).c_str(), L".exe", MAX_PATH, found, nullptr) != 0;
}

int runProgram(const std::vector<std::string>& args, const std::string& folder, const std::string& log,
               std::string& error) {
  std::wstring line;
  for (const std::string& arg : args) appendQuoted(line, wide(arg));
  // The handle must be inheritable, and CreateProcessW is told to inherit handles, for the child
  // to receive it as standard output and error.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE output = CreateFileW(wide(log).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    error = "cannot write " + log;
    return -1;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, wide(folder).c_str(),
                                &startup, &process);
  // The parent closes its copy at once; the child keeps its inherited one.
  CloseHandle(output);
  if (!started) {
    error = "cannot start " + args[0] + " (error " + std::to_string(GetLastError()) + ")";
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace koru::pack
