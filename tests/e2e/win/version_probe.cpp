// version_probe.exe: what Windows itself reads of an executable's version resource and icons.
//
// Usage: version_probe.exe EXE OUTPUT
// Writes OUTPUT in UTF-8, one line each:
//   file-version A.B.C.D | product-version A.B.C.D   (the fixed file information)
//   translation LLLL CCCC                             (\VarFileInfo\Translation, hex)
//   KEY=VALUE   for each string of \StringFileInfo\040904B0 that is present, in this order:
//               CompanyName FileDescription FileVersion LegalCopyright OriginalFilename
//               ProductName ProductVersion
//   icons N     (ExtractIconExW with index -1: the number of icons in the file)
//   large WxH | small WxH                             (the first icon, as ExtractIconExW gives it)
// "no-version-resource" stands instead of the version lines when there is none. The exit status
// is 0 when OUTPUT was written.
#include "support/win/windows.h"
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

using namespace koru::e2e;

std::string fourParts(DWORD high, DWORD low) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", static_cast<unsigned>(HIWORD(high)), static_cast<unsigned>(LOWORD(high)),
                static_cast<unsigned>(HIWORD(low)), static_cast<unsigned>(LOWORD(low)));
  return text;
}

void versionLines(const wchar_t* exe, std::string& out) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  std::vector<BYTE> data(size);
  if (size == 0 || !GetFileVersionInfoW(exe, 0, size, data.data())) {
    out += "no-version-resource\n";
    return;
  }
  void* value = nullptr;
  UINT length = 0;
  if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(value);
    out += "file-version " + fourParts(fixed->dwFileVersionMS, fixed->dwFileVersionLS) + "\n";
    out += "product-version " + fourParts(fixed->dwProductVersionMS, fixed->dwProductVersionLS) + "\n";
  }
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
    auto* words = static_cast<WORD*>(value);
    char text[32];
    std::snprintf(text, sizeof text, "translation %04X %04X\n", words[0], words[1]);
    out += text;
  }
  for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion", L"LegalCopyright",
                             L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (VerQueryValueW(data.data(), path.c_str(), &value, &length) && length > 0) {
      out += toUtf8(key) + "=" + toUtf8(static_cast<const wchar_t*>(value)) + "\n";
    }
  }
}

std::string iconSize(HICON icon) {
  ICONINFO info;
  if (icon == nullptr || !GetIconInfo(icon, &info)) return "none";
  BITMAP bitmap;
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  LONG height = info.hbmColor != nullptr ? bitmap.bmHeight : bitmap.bmHeight / 2;
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return std::to_string(bitmap.bmWidth) + "x" + std::to_string(height);
}

}  // namespace

int wmain(int argc, wchar_t** argv);

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: version_probe.exe EXE OUTPUT\n");
    return 2;
  }
  std::string out;
  versionLines(argv[1], out);
  UINT count = ExtractIconExW(argv[1], -1, nullptr, nullptr, 0);
  out += "icons " + std::to_string(count) + "\n";
  HICON large = nullptr, small = nullptr;
  if (count > 0 && ExtractIconExW(argv[1], 0, &large, &small, 1) > 0) {
    out += "large " + iconSize(large) + "\nsmall " + iconSize(small) + "\n";
  }
  return writeFile(argv[2], out) ? 0 : 2;
}
