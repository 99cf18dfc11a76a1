// The splash screen's window: a layered window without a taskbar button that shows the image
// the executable carries with its own transparency, on a thread of its own.
#include "platform/splash_screen.h"

#include <objbase.h>
#include <wincodec.h>

#include "platform/launch_trace.h"
#include "platform/platform.h"
#include "support/lock.h"
#include "support/win/unique.h"
#include "ui/splash_image.h"
#include "ui/splash_resource.h"

namespace koru {

namespace {

constexpr wchar_t kWindowClass[] = L"KoruSplash";
// How often the splash looks for a window of the program: well within the 200 ms in which it
// must be gone once one shows, and a few window lookups a second cost nothing.
constexpr DWORD kPollMilliseconds = 50;
// A close waits this long at most for the window to go: the splash thread never waits for any
// other thread, so this only guards against a system that stops it for good.
constexpr DWORD kCloseWaitMilliseconds = 5000;

// The splash of the process. The entry thread starts it once, writing every member before the
// splash thread starts and publishing the thread under the lock last; from then on they are
// only read. Any thread closes it.
struct Splash {
  Lock lock;
  HANDLE thread = nullptr;   // guarded by lock; kept open for the life of the process
  HANDLE closing = nullptr;  // manual-reset event, set by closeSplashScreen; never closed
  // Guarded by lock: the splash thread has gone on to make its window. Until then a close need
  // not wait, as the thread looks for the close request under the lock before it does.
  bool windowComing = false;
  const uint8_t* image = nullptr;  // the resource's bytes, which live as long as the process
  size_t imageSize = 0;
  DWORD timeLimitMilliseconds = 0;
};

Splash splash;

template <class Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  ~ComPointer() {
    if (pointer_) pointer_->Release();
  }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  Interface** out() { return &pointer_; }
  void** outVoid() { return reinterpret_cast<void**>(&pointer_); }

 private:
  Interface* pointer_ = nullptr;
};

// The image, decoded and scaled for the monitor, as premultiplied BGRA in a DIB section.
struct SplashBitmap {
  UniqueBitmap bitmap;
  SplashRect place;
};

// The monitor's DPI as a per-monitor aware thread sees it; 96 where the system cannot tell
// (before Windows 8.1), where the system then scales the window itself.
UINT monitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!shcore) return 96;
  // shcore stays loaded: the splash thread asks once, and the process may use it later anyway.
  auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  UINT dpiX = 96;
  UINT dpiY = 96;
  constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
  if (!getDpi || FAILED(getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY)) || dpiX == 0) return 96;
  return dpiX;
}

// Makes the calling thread's windows per-monitor DPI aware, so that the splash is drawn in the
// monitor's own pixels rather than enlarged and blurred by the system (Windows 10 1607 and
// later; the second version of the awareness from 1703). The rest of the process keeps the
// awareness its manifest gives it.
bool useMonitorPixels() {
  using SetContextFunction = void*(WINAPI*)(void*);
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  auto setContext = user32 ? reinterpret_cast<SetContextFunction>(reinterpret_cast<void*>(
                                 GetProcAddress(user32, "SetThreadDpiAwarenessContext")))
                           : nullptr;
  if (!setContext) return false;
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE.
  for (intptr_t context : {-4, -3}) {
    if (setContext(reinterpret_cast<void*>(context)) != nullptr) return true;
  }
  return false;
}

// The work area and DPI of the monitor that holds the mouse pointer.
void cursorMonitor(SplashRect& area, UINT& dpi) {
  POINT cursor = {0, 0};
  static_cast<void>(GetCursorPos(&cursor));  // without a pointer, the primary monitor's corner
  // user32 is loaded on its first call (above), so its newer functions can be looked up now.
  bool monitorPixels = useMonitorPixels();
  HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) {
    info.rcWork = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  }
  area = {info.rcWork.left, info.rcWork.top, info.rcWork.right - info.rcWork.left,
          info.rcWork.bottom - info.rcWork.top};
  dpi = monitorPixels ? monitorDpi(monitor) : 96;
}

// Decodes the image with the Windows Imaging Component, and converts and scales it into a DIB
// section placed for the monitor. False for an image that cannot be decoded or is too large.
bool decodeSplash(const SplashRect& area, UINT dpi, SplashBitmap& result) {
  ComPointer<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, factory.outVoid()))) {
    return false;
  }
  ComPointer<IWICStream> stream;
  ComPointer<IWICBitmapDecoder> decoder;
  ComPointer<IWICBitmapFrameDecode> frame;
  UINT width = 0;
  UINT height = 0;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(splash.image), static_cast<DWORD>(splash.imageSize))) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
      FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) ||
      !splashSizeAccepted(width, height)) {
    return false;
  }
  // Premultiplied alpha is what a layered window blends with; scaling after the conversion
  // keeps the colour of transparent pixels from bleeding into the edges.
  ComPointer<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.out())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
    return false;
  }
  result.place = placeSplash(area, width, height, dpi);
  UINT shownWidth = static_cast<UINT>(result.place.width);
  UINT shownHeight = static_cast<UINT>(result.place.height);
  IWICBitmapSource* source = converter.get();
  ComPointer<IWICBitmapScaler> scaler;
  if (shownWidth != width || shownHeight != height) {
    if (FAILED(factory->CreateBitmapScaler(scaler.out())) ||
        FAILED(scaler->Initialize(converter.get(), shownWidth, shownHeight, WICBitmapInterpolationModeFant))) {
      return false;
    }
    source = scaler.get();
  }
  BITMAPINFO format = {};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = result.place.width;
  format.bmiHeader.biHeight = -result.place.height;  // top-down, as WIC hands out rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  result.bitmap.reset(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!result.bitmap || !bits) return false;
  UINT stride = shownWidth * 4;
  return SUCCEEDED(source->CopyPixels(nullptr, stride, stride * shownHeight, static_cast<BYTE*>(bits)));
}

struct WindowSearch {
  HWND splashWindow;
  DWORD process;
  bool found;
};

BOOL CALLBACK findProgramWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (window != search->splashWindow && process == search->process && IsWindowVisible(window)) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// Whether the process shows a top-level window of its own besides the splash.
bool programWindowShown(HWND splashWindow) {
  WindowSearch search = {splashWindow, GetCurrentProcessId(), false};
  EnumWindows(findProgramWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool closeRequested() { return WaitForSingleObject(splash.closing, 0) == WAIT_OBJECT_0; }

// Shows the window and keeps it until the first reason to go; answers that reason.
const char16_t* showUntilGone(HWND window, const SplashBitmap& image) {
  UniqueMemoryDc memory(CreateCompatibleDC(nullptr));
  if (!memory) return u"no device context";
  HGDIOBJ previous = SelectObject(memory.get(), image.bitmap.get());
  POINT position = {image.place.left, image.place.top};
  SIZE size = {image.place.width, image.place.height};
  POINT origin = {0, 0};
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  bool drawn = UpdateLayeredWindow(window, nullptr, &position, &size, memory.get(), &origin, 0, &blend, ULW_ALPHA);
  SelectObject(memory.get(), previous);
  if (!drawn) return u"the window could not be drawn";
  ShowWindow(window, SW_SHOWNOACTIVATE);
  trace({u"splash screen shown: ", image.place.width, u"x", image.place.height, u" at ", image.place.left,
         u",", image.place.top});

  ULONGLONG deadline = GetTickCount64() + splash.timeLimitMilliseconds;
  for (;;) {
    DWORD woken = MsgWaitForMultipleObjects(1, &splash.closing, FALSE, kPollMilliseconds, QS_ALLINPUT);
    if (woken == WAIT_OBJECT_0) return u"closed by the launcher";
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (programWindowShown(window)) return u"the program shows a window";
    if (GetTickCount64() >= deadline) return u"time limit";
  }
}

void showSplash() {
  SplashRect area;
  UINT dpi = 96;
  cursorMonitor(area, dpi);
  trace({u"splash screen on the work area ", area.width, u"x", area.height, u" at ", area.left, u",", area.top,
         u", ", dpi, u" DPI"});
  SplashBitmap image;
  if (!decodeSplash(area, dpi, image)) {
    trace({u"splash screen not shown: the image cannot be decoded or is too large"});
    return;
  }
  {
    std::lock_guard<Lock> guard(splash.lock);
    if (closeRequested()) return;
    splash.windowComing = true;
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_APPSTARTING);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassExW(&windowClass);
  // A tool window gets no taskbar button; it never takes the focus from what the user works in.
  UniqueWindow window(CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWindowClass, L"",
                                      WS_POPUP, image.place.left, image.place.top, image.place.width,
                                      image.place.height, nullptr, nullptr, instance, nullptr));
  if (!window) {
    trace({u"splash screen not shown: no window (no desktop)"});
    return;
  }
  const char16_t* reason = showUntilGone(window.get(), image);
  window.reset();
  trace({u"splash screen gone: ", reason});
}

DWORD WINAPI splashThread(void*) {
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (SUCCEEDED(com)) {
    showSplash();
    CoUninitialize();
  }
  return 0;
}

}  // namespace

void startSplashScreen(uint32_t timeLimitSeconds) {
  const uint8_t* image = nullptr;
  size_t size = 0;
  if (!ownResourceData(kSplashResourceType, kSplashResourceId, kSplashResourceLanguage, image, size)) return;
  if (!splashImageAccepted(image, size)) {
    trace({u"splash screen not shown: the image is no PNG, BMP or JPEG file of 8 MiB at most"});
    return;
  }
  splash.image = image;
  splash.imageSize = size;
  splash.timeLimitMilliseconds = timeLimitSeconds * 1000;
  splash.closing = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!splash.closing) return;
  HANDLE thread = CreateThread(nullptr, 0, splashThread, nullptr, 0, nullptr);
  std::lock_guard<Lock> guard(splash.lock);
  splash.thread = thread;
}

void closeSplashScreen() {
  HANDLE thread = nullptr;
  {
    std::lock_guard<Lock> guard(splash.lock);
    thread = splash.thread;
    if (!thread) return;
    SetEvent(splash.closing);
    // A splash still decoding its image will never show; the launch need not wait for it.
    if (!splash.windowComing) return;
  }
  if (GetThreadId(thread) == GetCurrentThreadId()) return;
  WaitForSingleObject(thread, kCloseWaitMilliseconds);
}

}  // namespace koru
