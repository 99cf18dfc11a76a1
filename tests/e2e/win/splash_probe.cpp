// splash_probe.exe: watches the launcher's splash screen on the display the way a user would
// see it.
//
// Usage: splash_probe.exe OUTPUT EXE-NAME FOLDER
//   Covers the screen with a green backdrop (0,160,0), writes "ready", and then, every few
//   milliseconds, looks at the visible top-level windows of the processes whose executable is
//   named EXE-NAME. It writes UTF-8 lines to OUTPUT, times in milliseconds of the performance
//   counter (the clock the stand-in JVM's "mark" records use):
//     splash-shown PID TIME        a splash window (class KoruSplash) became visible
//     splash-style toolwindow=yes|no appwindow=yes|no layered=yes|no topmost=yes|no
//     splash-rect LEFT TOP WIDTH HEIGHT
//     work-area LEFT TOP WIDTH HEIGHT   of the monitor the splash is on
//     pixel X Y R G B              the screen at that point of the splash, for the centre and
//                                  the four points 3 pixels inside its corners
//     splash-gone PID TIME         it went (destroyed or hidden)
//     window-shown PID TIME        another window of the process became visible
//     box-shown PID TIME splash=visible|none      a message box appeared; its OK is clicked
//     dialog-shown PID TIME splash=visible|none   the runtime-not-found dialog appeared; it is
//                                  cancelled
//   The first time a splash shows, the probe saves the screen as splash.bmp beside OUTPUT, and
//   then creates the file "go" in FOLDER (the stand-in JVM can wait for it). It ends once the
//   file "probe-stop" exists in FOLDER, or after two minutes.
#include "support/win/windows.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

FILE* output = nullptr;

void line(const std::string& text) {
  std::fprintf(output, "%s\n", text.c_str());
  std::fflush(output);
}

long long nowMilliseconds() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return count.QuadPart / (frequency.QuadPart / 1000);
}

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The executable's file name of a process, lower-cased; empty when it cannot be asked.
std::wstring processName(DWORD process) {
  static std::map<DWORD, std::wstring> known;
  auto found = known.find(process);
  if (found != known.end()) return found->second;
  std::wstring name;
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
  if (handle) {
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(handle, 0, path, &size)) {
      name = path;
      name = name.substr(name.find_last_of(L"\\/") + 1);
      CharLowerW(name.data());
    }
    CloseHandle(handle);
  }
  known[process] = name;
  return name;
}

struct Seen {
  HWND window;
  DWORD process;
  std::wstring className;
  std::wstring title;
};

struct Search {
  std::wstring exeName;
  std::vector<Seen> windows;
};

BOOL CALLBACK gather(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (!IsWindowVisible(window) || process == GetCurrentProcessId() || processName(process) != search->exeName) {
    return TRUE;
  }
  wchar_t className[64] = {};
  wchar_t title[256] = {};
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, title, 256);
  search->windows.push_back({window, process, className, title});
  return TRUE;
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

std::string rectText(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
         " " + std::to_string(rect.bottom - rect.top);
}

// Saves the whole screen as a 32-bit bottom-up BMP and records the pixels at the given points.
void recordScreen(const std::wstring& bmpPath, const RECT& splashRect) {
  int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = height;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
  GdiFlush();
  const auto* pixels = static_cast<const unsigned char*>(bits);
  auto pixel = [&](int x, int y) {
    const unsigned char* at = pixels + (static_cast<size_t>(height - 1 - (y - top)) * width + (x - left)) * 4;
    line("pixel " + std::to_string(x - splashRect.left) + " " + std::to_string(y - splashRect.top) + " " +
         std::to_string(at[2]) + " " + std::to_string(at[1]) + " " + std::to_string(at[0]));
  };
  int centreX = (splashRect.left + splashRect.right) / 2;
  int centreY = (splashRect.top + splashRect.bottom) / 2;
  pixel(centreX, centreY);
  pixel(splashRect.left + 3, splashRect.top + 3);
  pixel(splashRect.right - 4, splashRect.top + 3);
  pixel(splashRect.left + 3, splashRect.bottom - 4);
  pixel(splashRect.right - 4, splashRect.bottom - 4);

  BITMAPFILEHEADER file = {};
  DWORD imageBytes = static_cast<DWORD>(width) * height * 4;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof format.bmiHeader;
  file.bfSize = file.bfOffBits + imageBytes;
  std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
  bytes.append(reinterpret_cast<const char*>(&format.bmiHeader), sizeof format.bmiHeader);
  bytes.append(static_cast<const char*>(bits), imageBytes);
  koru::e2e::writeFile(bmpPath.c_str(), bytes);
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

void recordSplash(HWND window, const std::wstring& bmpPath) {
  LONG_PTR style = GetWindowLongPtrW(window, GWL_EXSTYLE);
  line("splash-style toolwindow=" + yesNo(style & WS_EX_TOOLWINDOW) + " appwindow=" + yesNo(style & WS_EX_APPWINDOW) +
       " layered=" + yesNo(style & WS_EX_LAYERED) + " topmost=" + yesNo(style & WS_EX_TOPMOST));
  RECT rect;
  GetWindowRect(window, &rect);
  line("splash-rect " + rectText(rect));
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
  line("work-area " + rectText(monitor.rcWork));
  recordScreen(bmpPath, rect);
}

LRESULT CALLBACK backdropProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(window, &client);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(reinterpret_cast<HDC>(wParam), &client, green);
    DeleteObject(green);
    return 1;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void pumpFor(DWORD milliseconds) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

int watch(const wchar_t* outputPath, const wchar_t* exeName, const std::wstring& folder) {
  output = _wfopen(outputPath, L"w");
  if (!output) return 1;
  std::wstring outputFile = outputPath;
  std::wstring bmpPath = outputFile.substr(0, outputFile.find_last_of(L'\\') + 1) + L"splash.bmp";

  WNDCLASSW backdropClass = {};
  backdropClass.lpfnWndProc = backdropProcedure;
  backdropClass.hInstance = GetModuleHandleW(nullptr);
  backdropClass.lpszClassName = L"SplashProbeBackdrop";
  RegisterClassW(&backdropClass);
  HWND backdrop = CreateWindowExW(0, backdropClass.lpszClassName, L"backdrop", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  backdropClass.hInstance, nullptr);
  if (!backdrop) return 1;
  UpdateWindow(backdrop);
  pumpFor(200);
  line("ready");

  Search search;
  search.exeName = exeName;
  CharLowerW(search.exeName.data());
  std::map<HWND, DWORD> shownSplashes;
  std::set<HWND> others;
  bool firstSplash = true;
  for (ULONGLONG deadline = GetTickCount64() + 120000; GetTickCount64() < deadline;) {
    if (fileExists(folder + L"probe-stop")) break;
    search.windows.clear();
    EnumWindows(gather, reinterpret_cast<LPARAM>(&search));
    long long now = nowMilliseconds();
    bool splashVisible = false;
    for (const Seen& seen : search.windows) splashVisible = splashVisible || seen.className == L"KoruSplash";
    for (auto it = shownSplashes.begin(); it != shownSplashes.end();) {
      bool still = false;
      for (const Seen& seen : search.windows) still = still || seen.window == it->first;
      if (still) {
        ++it;
        continue;
      }
      line("splash-gone " + std::to_string(it->second) + " " + std::to_string(now));
      it = shownSplashes.erase(it);
    }
    for (const Seen& seen : search.windows) {
      std::string pid = std::to_string(seen.process);
      if (seen.className == L"KoruSplash") {
        if (shownSplashes.count(seen.window)) continue;
        shownSplashes[seen.window] = seen.process;
        line("splash-shown " + pid + " " + std::to_string(now));
        if (firstSplash) {
          firstSplash = false;
          recordSplash(seen.window, bmpPath);
          koru::e2e::writeFile((folder + L"go").c_str(), "");
        }
        continue;
      }
      if (others.count(seen.window)) continue;
      others.insert(seen.window);
      std::string splashState = std::string(" splash=") + (splashVisible ? "visible" : "none");
      if (seen.className == L"#32770" && seen.title == L"JRE Not Found") {
        line("dialog-shown " + pid + " " + std::to_string(now) + splashState);
        PostMessageW(seen.window, WM_COMMAND, IDCANCEL, 0);
      } else if (seen.className == L"#32770") {
        line("box-shown " + pid + " " + std::to_string(now) + splashState);
        PostMessageW(seen.window, WM_COMMAND, IDOK, 0);
      } else {
        line("window-shown " + pid + " " + std::to_string(now));
      }
    }
    pumpFor(5);
  }
  DestroyWindow(backdrop);
  std::fclose(output);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: splash_probe.exe OUTPUT EXE-NAME FOLDER\n");
    return 2;
  }
  std::wstring folder = argv[3];
  if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
  return watch(argv[1], argv[2], folder);
}
