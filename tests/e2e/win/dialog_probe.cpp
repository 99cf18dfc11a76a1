// dialog_probe.exe: finds the launcher's runtime-not-found dialog, records what it shows and
// answers it the way a user would.
//
// Usage: dialog_probe.exe OUTPUT-FILE ACTION [FOLDER | CAPTION [COUNT]]
//   ACTION  cancel   clicks Cancel
//           escape   presses Esc in the dialog
//           close    uses the close box (SC_CLOSE)
//           browse   clicks Browse..., selects FOLDER in the folder browser and confirms it,
//                    records the dialog again, then clicks OK when it is enabled, else Cancel;
//                    FOLDER may name several folders separated by "|", browsed in turn, with
//                    the dialog recorded after each
//           message  reads the message box captioned CAPTION instead (the GUI launcher's error
//                    box) and clicks its OK: "caption TEXT", "icon yes|no" (a static control
//                    showing an icon), "message TEXT" (the text of the other static controls,
//                    line ends written as \r and \n) and "button TEXT" per button, in order (visible controls only);
//                    with COUNT after CAPTION, as many boxes one after the other
//           link     presses Enter on the link (control 205), which opens its address, then
//                    clicks Cancel
//           colours  records "link-colours NAMES", the link colours seen on the screen over
//                    control 205 (blue 0,0,255, red 255,0,0, purple 128,0,128, grey the
//                    system's grey text colour, or none), then clicks Cancel
//           space    presses Space on the link instead of Enter, then records the colours
//           disabled disables the link control (as its dialog would), records the colours
//           click    clicks the link at the start of its text (client point 1,1), records
//                    the colours
//           beside   clicks inside the link control but below its one line of text (the
//                    client area's last row), records the colours
//           leave    presses the button on the text, releases it below the text, records the
//                    colours
//           tab-enter, tab-space
//                    presses Tab on the keyboard until the link has the focus, records
//                    "focus link|elsewhere" and "focus-rectangle yes|no" (more pixels of other
//                    colours than the background's and the link's show over the control than
//                    before), presses Enter or Space, records the colours
//           hover    moves the mouse onto the message text, then onto the link's text, then
//                    beside it (as for beside), and records for the last two places
//                    "cursor NAME": arrow (the one shown over the message text), none, or own
//                    (any other, such as the link's pointing hand); and "tooltip shown TEXT"
//                    (a tooltip of the launcher's is visible, showing TEXT) or "tooltip none"
//                    (these eight then click Cancel as well)
// It waits up to 30 s for a top-level dialog captioned "JRE Not Found" and writes UTF-8 lines
// to OUTPUT-FILE: "caption TEXT", "owner none|some", "centred yes|no" (on the work area),
// "icon yes|no", "link-dlgcode N" (what control 205 answers to WM_GETDLGCODE), one
// "text ID TEXT" per control 1, 2, 201, 202, 203, 205 and 206 and "ok-enabled 0|1"; after a
// browse, "browser-text TEXTS" (the visible texts of the folder browser's static controls,
// joined by "|"), then "browsed" and the lines of 201 and OK again. "no-dialog" when none appeared,
// "no-browser" when the folder browser did not, "no-browser-tree" when its tree stayed empty,
// "browser-stays" when it did not close on OK. Each wait ends after 30 s at most. The exit
// status is 0 when the action was carried out, 1 otherwise.
#include "support/win/windows.h"

#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "tool_support.h"

namespace {

// The folder browser's "select this path" message (BFFM_SETSELECTIONW); its text pointer is
// read in the browser's own process.
constexpr UINT kSetSelection = WM_USER + 103;

FILE* output = nullptr;

void line(const std::wstring& text) {
  std::fprintf(output, "%s\n", koru::e2e::toUtf8(text).c_str());
  std::fflush(output);
}

// Asks `condition` again and again until it holds, for 30 s at most; answers whether it held.
template <class Condition>
bool waitUntil(Condition condition) {
  for (ULONGLONG deadline = GetTickCount64() + 30000;; Sleep(50)) {
    if (condition()) return true;
    if (GetTickCount64() > deadline) return false;
  }
}

// Waits until the thread of `window` has handled everything that came before and is back in
// its message loop: a message sent to a window of another thread is handled only there.
bool waitUntilIdle(HWND window) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored) != 0;
}

std::wstring controlText(HWND dialog, int id) {
  wchar_t buffer[1024] = {};
  GetDlgItemTextW(dialog, id, buffer, 1024);
  return buffer;
}

void recordControl(HWND dialog, int id) {
  line(L"text " + std::to_wstring(id) + L" " + controlText(dialog, id));
}

void recordOk(HWND dialog) {
  line(std::wstring(L"ok-enabled ") + (IsWindowEnabled(GetDlgItem(dialog, IDOK)) ? L"1" : L"0"));
}

HWND waitForDialog(const wchar_t* caption) {
  HWND dialog = nullptr;
  bool shown = waitUntil([&] {
    dialog = FindWindowW(L"#32770", caption);
    return dialog && IsWindowVisible(dialog);
  });
  return shown ? dialog : nullptr;
}

struct BrowserSearch {
  HWND owner;
  HWND found;
};

BOOL CALLBACK findOwned(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<BrowserSearch*>(parameter);
  if (GetWindow(window, GW_OWNER) == search->owner && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND waitForBrowser(HWND dialog) {
  BrowserSearch search = {dialog, nullptr};
  waitUntil([&] {
    EnumWindows(findOwned, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  return search.found;
}

// Whether the folder browser's tree holds its items yet (it may fill them after it shows).
bool browserTreeFilled(HWND browser) {
  HWND tree = FindWindowExW(browser, nullptr, WC_TREEVIEWW, nullptr);
  // The new style of the browser puts the tree inside a child window of its own.
  for (HWND child = FindWindowExW(browser, nullptr, nullptr, nullptr); !tree && child;
       child = FindWindowExW(browser, child, nullptr, nullptr)) {
    tree = FindWindowExW(child, nullptr, WC_TREEVIEWW, nullptr);
  }
  return tree && SendMessageW(tree, TVM_GETCOUNT, 0, 0) > 0;
}

void recordDialog(HWND dialog) {
  wchar_t caption[256] = {};
  GetWindowTextW(dialog, caption, 256);
  line(std::wstring(L"caption ") + caption);
  line(std::wstring(L"owner ") + (GetWindow(dialog, GW_OWNER) ? L"some" : L"none"));
  RECT area;
  RECT own;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(dialog, &own);
  long dx = (own.left + own.right) - (area.left + area.right);
  long dy = (own.top + own.bottom) - (area.top + area.bottom);
  line(std::wstring(L"centred ") + (std::labs(dx) <= 2 && std::labs(dy) <= 2 ? L"yes" : L"no"));
  LRESULT icon = SendDlgItemMessageW(dialog, 204, STM_GETICON, 0, 0);
  line(std::wstring(L"icon ") + (icon ? L"yes" : L"no"));
  LRESULT code = SendDlgItemMessageW(dialog, 205, WM_GETDLGCODE, 0, 0);
  line(L"link-dlgcode " + std::to_wstring(code));
  for (int id : {1, 2, 201, 202, 203, 205, 206}) recordControl(dialog, id);
  recordOk(dialog);
}

// Selects `folder` in the browser: the text is written into the browser's process first.
bool selectInBrowser(HWND browser, const std::wstring& folder) {
  DWORD processId = 0;
  GetWindowThreadProcessId(browser, &processId);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return false;
  size_t bytes = (folder.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool written = remote && WriteProcessMemory(process, remote, folder.c_str(), bytes, nullptr);
  if (written) SendMessageW(browser, kSetSelection, TRUE, reinterpret_cast<LPARAM>(remote));
  CloseHandle(process);
  return written;
}

// Which of the link colours the screen shows over the link control.
std::wstring linkColours(HWND dialog) {
  struct Named {
    COLORREF colour;
    const wchar_t* name;
    bool seen;
  } colours[] = {{RGB(0, 0, 255), L"blue", false}, {RGB(255, 0, 0), L"red", false},
                 {RGB(128, 0, 128), L"purple", false}, {GetSysColor(COLOR_GRAYTEXT), L"grey", false}};
  RECT link;
  GetWindowRect(GetDlgItem(dialog, 205), &link);
  HDC screen = GetDC(nullptr);
  for (long y = link.top; y < link.bottom; ++y) {
    for (long x = link.left; x < link.right; ++x) {
      COLORREF pixel = GetPixel(screen, x, y);
      for (Named& named : colours) named.seen = named.seen || pixel == named.colour;
    }
  }
  ReleaseDC(nullptr, screen);
  std::wstring names;
  for (const Named& named : colours) {
    if (!named.seen) continue;
    if (!names.empty()) names += L",";
    names += named.name;
  }
  return names.empty() ? L"none" : names;
}

BOOL CALLBACK gatherStaticText(HWND control, LPARAM parameter) {
  auto* texts = reinterpret_cast<std::wstring*>(parameter);
  wchar_t className[64] = {};
  GetClassNameW(control, className, 64);
  wchar_t text[512] = {};
  GetWindowTextW(control, text, 512);
  if (IsWindowVisible(control) && _wcsicmp(className, L"Static") == 0 && text[0] != L'\0') {
    if (!texts->empty()) *texts += L"|";
    *texts += text;
  }
  return TRUE;
}

bool browseOne(HWND dialog, const std::wstring& folder) {
  PostMessageW(GetDlgItem(dialog, 202), BM_CLICK, 0, 0);
  HWND browser = waitForBrowser(dialog);
  if (!browser) {
    line(L"no-browser");
    return false;
  }
  if (!waitUntil([&] { return browserTreeFilled(browser); })) {
    line(L"no-browser-tree");
    return false;
  }
  std::wstring texts;
  EnumChildWindows(browser, gatherStaticText, reinterpret_cast<LPARAM>(&texts));
  line(L"browser-text " + texts);
  // The selection is made by the time the message that asks for it returns.
  if (!selectInBrowser(browser, folder)) return false;
  PostMessageW(browser, WM_COMMAND, IDOK, 0);
  // The dialog probes the folder after the browser has gone, before its thread goes back to its
  // message loop.
  if (!waitUntil([&] { return !IsWindow(browser); }) || !waitUntilIdle(dialog)) {
    line(L"browser-stays");
    return false;
  }
  line(L"browsed");
  recordControl(dialog, 201);
  recordOk(dialog);
  return true;
}

bool browse(HWND dialog, const std::wstring& folders) {
  size_t start = 0;
  for (;;) {
    size_t end = folders.find(L'|', start);
    if (!browseOne(dialog, folders.substr(start, end == std::wstring::npos ? end : end - start))) {
      return false;
    }
    if (end == std::wstring::npos) return true;
    start = end + 1;
  }
}

// Moves the mouse to a screen point the way a mouse does: through the input queue, in steps.
void moveMouse(POINT to) {
  POINT from;
  GetCursorPos(&from);
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  for (int step = 1; step <= 5; ++step) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    long x = from.x + (to.x - from.x) * step / 5;
    long y = from.y + (to.y - from.y) * step / 5;
    input.mi.dx = static_cast<LONG>((x * 65535 + width / 2) / (width - 1));
    input.mi.dy = static_cast<LONG>((y * 65535 + height / 2) / (height - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
    Sleep(50);
  }
}



// The cursor shown now, whichever process set it.
HCURSOR currentCursor() {
  CURSORINFO info = {};
  info.cbSize = sizeof info;
  return GetCursorInfo(&info) ? info.hCursor : nullptr;
}

// Rests the mouse at a screen point as a hand does, with a few small moves around it, and
// answers the cursor then shown.
HCURSOR cursorAt(POINT at) {
  for (POINT spot : {POINT{at.x + 1, at.y}, POINT{at.x, at.y + 1}, at}) {
    moveMouse(spot);
    Sleep(200);
  }
  Sleep(300);
  return currentCursor();
}

// The text of the tool a tooltip shows now, read in the tooltip's own process: the tool record
// and its text buffer are made there, filled by TTM_GETCURRENTTOOLW and read back.
std::wstring currentToolText(HWND tooltip, DWORD processId) {
  constexpr size_t kTextUnits = 512;
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (!process) return L"(unreadable)";
  std::wstring text = L"(unreadable)";
  auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(TOOLINFOW) + kTextUnits * 2,
                                                   MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote) {
    TOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof tool);
    wchar_t buffer[kTextUnits] = {};
    if (WriteProcessMemory(process, remote, &tool, sizeof tool, nullptr) &&
        SendMessageW(tooltip, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(remote)) &&
        ReadProcessMemory(process, remote + sizeof tool, buffer, sizeof buffer - 2, nullptr)) {
      text = buffer;
    }
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  CloseHandle(process);
  return text;
}

struct TooltipSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK findTooltip(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<TooltipSearch*>(parameter);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (_wcsicmp(className, L"tooltips_class32") == 0 && process == search->process &&
      IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The text of a visible tooltip of the process that shows `window`, or "none". (A tooltip made
// with a child window as its owner is owned by that window's top-level window.)
std::wstring shownTooltip(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  for (int i = 0; i < 20; ++i) {
    TooltipSearch search = {process, nullptr};
    EnumWindows(findTooltip, reinterpret_cast<LPARAM>(&search));
    if (search.found) return L"shown " + currentToolText(search.found, process);
    Sleep(100);
  }
  return L"none";
}

// How many pixels over the link control show neither the background (the colour of its last
// pixel, which no text reaches) nor a link colour: a focus rectangle adds some.
int otherPixels(HWND dialog) {
  RECT link;
  GetWindowRect(GetDlgItem(dialog, 205), &link);
  HDC screen = GetDC(nullptr);
  COLORREF background = GetPixel(screen, link.right - 1, link.bottom - 1);
  int count = 0;
  for (long y = link.top; y < link.bottom; ++y) {
    for (long x = link.left; x < link.right; ++x) {
      COLORREF pixel = GetPixel(screen, x, y);
      if (pixel != background && pixel != RGB(0, 0, 255) && pixel != RGB(128, 0, 128)) ++count;
    }
  }
  ReleaseDC(nullptr, screen);
  return count;
}

// A key pressed and released through the input queue, as the keyboard does.
void pressKey(WORD key) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, inputs, sizeof(INPUT));
  Sleep(200);
}

// The control that has the keyboard focus in the dialog's thread.
HWND focusOf(HWND dialog) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) ? info.hwndFocus : nullptr;
}

// A left button press and release on the link control, at client points.
void clickLink(HWND dialog, POINT down, POINT up) {
  HWND link = GetDlgItem(dialog, 205);
  PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
  Sleep(200);
  PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
}

std::wstring withVisibleLineEnds(const std::wstring& text) {
  std::wstring shown;
  for (wchar_t unit : text) {
    if (unit == L'\r') {
      shown += L"\\r";
    } else if (unit == L'\n') {
      shown += L"\\n";
    } else {
      shown += unit;
    }
  }
  return shown;
}

struct BoxRecord {
  bool icon = false;
  std::wstring message;
  std::vector<std::wstring> buttons;
};

BOOL CALLBACK recordBoxControl(HWND control, LPARAM parameter) {
  auto* record = reinterpret_cast<BoxRecord*>(parameter);
  if (!IsWindowVisible(control)) return TRUE;
  wchar_t className[64] = {};
  GetClassNameW(control, className, 64);
  wchar_t text[2048] = {};
  GetWindowTextW(control, text, 2048);
  if (_wcsicmp(className, L"Static") == 0) {
    if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      record->icon = record->icon || SendMessageW(control, STM_GETICON, 0, 0) != 0;
    } else {
      record->message += text;
    }
  } else if (_wcsicmp(className, L"Button") == 0) {
    record->buttons.push_back(text);
  }
  return TRUE;
}

void recordBox(HWND box) {
  wchar_t caption[256] = {};
  GetWindowTextW(box, caption, 256);
  line(std::wstring(L"caption ") + caption);
  BoxRecord record;
  EnumChildWindows(box, recordBoxControl, reinterpret_cast<LPARAM>(&record));
  line(std::wstring(L"icon ") + (record.icon ? L"yes" : L"no"));
  line(L"message " + withVisibleLineEnds(record.message));
  for (const std::wstring& button : record.buttons) line(L"button " + button);
}

}  // namespace

int wmain(int argc, wchar_t** argv);
int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  output = _wfopen(argv[1], L"w");
  if (!output) return 2;
  std::wstring action = argv[2];
  if (action == L"message") {
    // COUNT boxes, one after the other: the next is looked for once the last has gone.
    int count = argc > 4 ? _wtoi(argv[4]) : 1;
    for (int shown = 0; shown < count; ++shown) {
      HWND box = argc > 3 ? waitForDialog(argv[3]) : nullptr;
      if (!box) {
        line(L"no-dialog");
        return 1;
      }
      Sleep(200);
      recordBox(box);
      PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
      waitUntil([&] { return !IsWindow(box); });
    }
    std::fclose(output);
    return 0;
  }
  HWND dialog = waitForDialog(L"JRE Not Found");
  if (!dialog) {
    line(L"no-dialog");
    return 1;
  }
  Sleep(200);
  recordDialog(dialog);
  bool done = true;
  if (action == L"cancel") {
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  } else if (action == L"escape") {
    PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  } else if (action == L"colours") {
    line(L"link-colours " + linkColours(dialog));
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  } else if (action == L"close") {
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (action == L"link") {
    PostMessageW(GetDlgItem(dialog, 205), WM_CHAR, VK_RETURN, 0);
    // The shell starts what the address names while the dialog stays up.
    Sleep(1000);
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  } else if (action == L"tab-enter" || action == L"tab-space") {
    HWND link = GetDlgItem(dialog, 205);
    int unfocused = otherPixels(dialog);
    int tabs = 0;
    while (focusOf(dialog) != link && tabs < 10) {
      pressKey(VK_TAB);
      ++tabs;
    }
    line(std::wstring(L"focus ") + (focusOf(dialog) == link ? L"link" : L"elsewhere"));
    Sleep(300);
    line(std::wstring(L"focus-rectangle ") + (otherPixels(dialog) > unfocused ? L"yes" : L"no"));
    pressKey(action == L"tab-enter" ? VK_RETURN : VK_SPACE);
    Sleep(1000);
    line(L"link-colours " + linkColours(dialog));
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  } else if (action == L"hover") {
    // Cursor handles belong to their process: the launcher's arrow is the one it shows over
    // the message text, a plain static.
    POINT onMessage = {5, 5};
    ClientToScreen(GetDlgItem(dialog, 203), &onMessage);
    HCURSOR arrow = cursorAt(onMessage);
    RECT client;
    HWND link = GetDlgItem(dialog, 205);
    GetClientRect(link, &client);
    for (POINT at : {POINT{2, 2}, POINT{client.right - 2, client.bottom - 2}}) {
      ClientToScreen(link, &at);
      HCURSOR shown = cursorAt(at);
      line(std::wstring(L"cursor ") + (!shown ? L"none" : shown == arrow ? L"arrow" : L"own"));
      line(L"tooltip " + shownTooltip(link));
    }
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  } else if (action == L"space" || action == L"disabled" || action == L"click" ||
             action == L"beside" || action == L"leave") {
    RECT client;
    GetClientRect(GetDlgItem(dialog, 205), &client);
    POINT onText = {1, 1};
    POINT below = {client.right - 1, client.bottom - 1};
    if (action == L"space") {
      PostMessageW(GetDlgItem(dialog, 205), WM_CHAR, L' ', 0);
    } else if (action == L"disabled") {
      EnableWindow(GetDlgItem(dialog, 205), FALSE);
    } else if (action == L"click") {
      clickLink(dialog, onText, onText);
    } else if (action == L"beside") {
      clickLink(dialog, below, below);
    } else {
      clickLink(dialog, onText, below);
    }
    // What the link opens starts while the dialog stays up; the link is then repainted.
    Sleep(1000);
    line(L"link-colours " + linkColours(dialog));
    PostMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  } else if (action == L"browse" && argc > 3) {
    done = browse(dialog, argv[3]);
    bool okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK)) != FALSE;
    PostMessageW(GetDlgItem(dialog, okEnabled ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
  } else {
    done = false;
  }
  std::fclose(output);
  return done ? 0 : 1;
}
