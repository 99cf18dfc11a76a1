// splash_embed.exe: puts a splash image into a launcher as the launcher looks for it.
//
// Usage: splash_embed.exe EXE IMAGE
//   Adds IMAGE's bytes, unchanged, to EXE as the splash resource (RCDATA 2, neutral language).
//   The exit status is 0 when done, 1 otherwise.
#include "support/win/windows.h"

#include <string>

#include "tool_support.h"
#include "ui/splash_resource.h"

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  std::string bytes;
  if (argc != 3 || !koru::e2e::readFile(argv[2], bytes)) return 1;
  HANDLE update = BeginUpdateResourceW(argv[1], FALSE);
  if (!update) return 1;
  bool added = UpdateResourceW(update, MAKEINTRESOURCEW(koru::kSplashResourceType),
                               MAKEINTRESOURCEW(koru::kSplashResourceId), koru::kSplashResourceLanguage,
                               bytes.data(), static_cast<DWORD>(bytes.size()));
  return EndUpdateResourceW(update, !added) && added ? 0 : 1;
}
