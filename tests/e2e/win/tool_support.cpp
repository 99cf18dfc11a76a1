/*
 * These are the text and file helpers the Windows test tools share. Each code-page conversion
 * calls the Windows API twice: once to measure the result, then again to fill a buffer of that
 * size. Reading appends the file in 64 KiB chunks until ReadFile returns no bytes. Writing makes a
 * single WriteFile call whose written count must equal the input size.
 */
#include "tool_support.h"

#include "support/win/unique.h"

namespace koru::e2e {

std::string toCodePage(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  int units = static_cast<int>(wide.size());
  // With a null output buffer the call returns the needed byte count; the input length is passed
  // explicitly, so no terminating NUL is counted or written.
  int length = WideCharToMultiByte(codePage, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), units, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

std::wstring fromCodePage(UINT codePage, std::string_view narrow) {
  if (narrow.empty()) return std::wstring();
  int bytes = static_cast<int>(narrow.size());
  int length = MultiByteToWideChar(codePage, 0, narrow.data(), bytes, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, narrow.data(), bytes, wide.data(), length);
  return wide;
}

bool readFile(const wchar_t* path, std::string& content) {
  UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  char buffer[65536];
  DWORD count = 0;
  // A successful ReadFile with count 0 marks end of file and stops the loop; content keeps
  // anything it held before the call.
  while (ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr) && count > 0) {
    content.append(buffer, count);
  }
  return true;
}

bool writeFile(const wchar_t* path, std::string_view bytes) {
  UniqueFile file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr));
  DWORD written = 0;
  return file &&
         WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::wstring moduleFolder(HMODULE module) {
  wchar_t path[MAX_PATH * 4];
  DWORD length = GetModuleFileNameW(module, path, MAX_PATH * 4);
  // GetModuleFileNameW returns the length without the terminating NUL, so the string holds exactly
  // the path.
  std::wstring folder(path, length);
  // If no backslash is found, npos + 1 wraps to 0 and the result is empty; for C:\app\run.exe the
  // result is C:\app\.
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace koru::e2e
