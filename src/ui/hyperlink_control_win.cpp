/*
 * Turns an existing static control into a link by replacing its window procedure and storing the
 * object pointer in a window property, which windowProcedure reads back to route every message to
 * handle. handle relays mouse messages to the tooltip, then looks up a per-message handler; a
 * handler's empty answer, or a message with no handler, goes to the static's previous procedure.
 * attachHyperLink does the setup in one pass: fonts, label and target, link rectangle, tooltip
 * tool and browser colours. linkRect is shared by hit testing, the cursor, painting and the
 * tooltip, and is recomputed on size and font changes. WM_NCDESTROY undoes the subclassing.
 */
#include "ui/hyperlink_control.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "support/win/unique.h"
#include "support/win/wide.h"
#include "ui/link_colour.h"

namespace koru {

namespace {

// windowProcedure finds the object only through this property, so it must be set before the
// procedure is swapped and removed when the link lets go.
const wchar_t kLinkProperty[] = L"KoruHyperLink";

// Where the browser keeps the colours of links, and the names of the two values.
const wchar_t kBrowserSettingsKey[] = L"Software\\Microsoft\\Internet Explorer\\Settings";
// A value that is missing or unreadable leaves the matching default colour from the header in
// place.
const wchar_t kLinkColourValue[] = L"Anchor Color";
const wchar_t kVisitedColourValue[] = L"Anchor Color Visited";
// A colour value is read into 24 bytes: "255,255,255" and its NUL fit.
constexpr size_t kColourValueUnits = 12;

// The cursor is a 32 x 32 square, one bit a pixel, four bytes a row; its hot spot is the
// fingertip.
constexpr int kCursorSize = 32;
// 32 / 8 = 4 bytes a row, so each mask is 32 * 4 = 128 bytes.
constexpr int kCursorRowBytes = kCursorSize / 8;
constexpr int kHotSpotX = 5;
constexpr int kHotSpotY = 0;

// The kind of a static control is the low byte of its style. Icons, rectangles and frames
// (SS_ICON to SS_WHITEFRAME), and owner-drawn, bitmap and metafile statics (SS_OWNERDRAW to
// SS_ENHMETAFILE) draw themselves: the link leaves their painting alone.
constexpr LONG_PTR kStaticKindMask = 0xFF;
// kind is the style's low byte. SS_LEFT, SS_CENTER, SS_RIGHT, SS_SIMPLE and SS_LEFTNOWORDWRAP fall
// in neither range, so the link paints those.
bool drawsItself(LONG_PTR kind) {
  return (kind >= SS_ICON && kind <= SS_WHITEFRAME) || (kind >= SS_OWNERDRAW && kind <= SS_ENHMETAFILE);
}

// Only "static" is compared, so a class name longer than that need not be read whole.
constexpr int kClassNameUnits = 16;

// ShellExecuteW answers a value above 32 when it succeeds.
constexpr INT_PTR kShellExecuteFailedUpTo = 32;

// The pointing hand: 'X' black, '.' white, anything else (and the rest of the 32 x 32 square)
// transparent. The fingertip is the hot spot (5, 0).
const char* const kHandArt[] = {
    "     XX",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..X",
    "    X..XXX",
    "    X..X..XXX",
    "    X..X..X..XX",
    "    X..X..X..X.X",
    "XX  X..X..X..X..X",
    "X..XX........X..X",
    "X...X...........X",
    " X..............X",
    "  X.............X",
    "  X............X",
    "   X...........X",
    "   X..........X",
    "    X.........X",
    "    X........X",
    "     X.......X",
    "     XXXXXXXXX",
};

// The AND mask starts all ones (screen shows through) and the XOR mask all zeros. An 'X' clears
// its AND bit (black); a '.' also sets its XOR bit (white). Bits run most significant first: x = 5
// lands in byte 0 as 0x80 >> 5 = 0x04. Rows past the art stay transparent.
HCURSOR createHandCursor() {
  uint8_t andMask[kCursorSize * kCursorRowBytes];
  uint8_t xorMask[kCursorSize * kCursorRowBytes];
  std::memset(andMask, 0xFF, sizeof andMask);
  std::memset(xorMask, 0, sizeof xorMask);
  // 21 rows of art; rows 21 to 31 keep the transparent initial masks.
  int rows = static_cast<int>(sizeof kHandArt / sizeof kHandArt[0]);
  for (int y = 0; y < rows; ++y) {
    // Stopping at each row's NUL keeps short rows from being read past their end.
    for (int x = 0; x < kCursorSize && kHandArt[y][x] != '\0'; ++x) {
      char unit = kHandArt[y][x];
      if (unit != 'X' && unit != '.') continue;
      uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      andMask[y * kCursorRowBytes + x / 8] &= static_cast<uint8_t>(~bit);
      if (unit == '.') xorMask[y * kCursorRowBytes + x / 8] |= bit;
    }
  }
  return CreateCursor(GetModuleHandleW(nullptr), kHotSpotX, kHotSpotY, kCursorSize, kCursorSize,
                      andMask, xorMask);
}

// A browser colour value: REG_SZ or REG_EXPAND_SZ, NUL-terminated within the bytes read, read
// as the string it holds.
bool readColourValue(const UniqueKey& key, const wchar_t* name, COLORREF& colour) {
  // 12 units are 24 bytes; a longer value fails the query with ERROR_MORE_DATA, leaving the colour
  // unchanged.
  wchar_t buffer[kColourValueUnits];
  DWORD type = 0;
  // In: the buffer's size in bytes. Out: the bytes actually stored, including any terminator.
  DWORD size = sizeof buffer;
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // An odd byte count cannot be whole UTF-16 units.
  if (size % 2 != 0) return false;
  uint32_t parsed = 0;
  // size / 2 units, terminator included: "0,0,255" plus NUL is 16 bytes, so 8 units.
  // parseColourValue strips the NUL and packs red, green and blue low to high, giving 0x00FF0000,
  // the same layout as RGB.
  if (!parseColourValue(ToText(buffer, size / 2), parsed)) return false;
  colour = parsed;
  return true;
}

}  // namespace

HyperLinkControl::~HyperLinkControl() = default;

void HyperLinkControl::attachHyperLink(HWND control) {
  window = control;
  // Set before the swap: messages can reach windowProcedure as soon as SetWindowLongPtrW returns.
  SetPropW(window, kLinkProperty, this);
  // SetWindowLongPtrW answers 0 both on failure and when the old value was 0; only a cleared last
  // error tells them apart.
  SetLastError(0);
  LONG_PTR previous = SetWindowLongPtrW(
      window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HyperLinkControl::windowProcedure));
  if (previous == 0 && GetLastError() != 0) {
    RemovePropW(window, kLinkProperty);
    window = nullptr;
    return;
  }
  previousProcedure = reinterpret_cast<WNDPROC>(previous);

  // Zeroed so a failed GetClassNameW leaves an empty name that matches nothing; a longer name is
  // cut to 15 units plus NUL.
  wchar_t className[kClassNameUnits] = {};
  GetClassNameW(window, className, kClassNameUnits);
  if (equalsIgnoreCase(ToText(className), u"static")) {
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    // A static without SS_NOTIFY answers WM_NCHITTEST with HTTRANSPARENT, so the clicks and moves
    // the link needs would go to the window beneath.
    if (!(style & SS_NOTIFY)) SetWindowLongPtrW(window, GWL_STYLE, style | SS_NOTIFY);
    // For self-drawing kinds no fonts are made and no colours read; paint and focus messages then
    // pass on to the static.
    if (drawsItself(style & kStaticKindMask)) paintsLabel = false;
  }

  // The hand is made for every kind, since the cursor and click handlers do not look at
  // paintsLabel.
  handCursor.reset(createHandCursor());

  if (paintsLabel) {
    // Only when setNormalFont gave nothing; a failed SystemParametersInfoW leaves normalFont null,
    // and createLinkFont then starts from the stock system font.
    if (!normalFont) {
      LOGFONTW font;
      if (SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) {
        ownedFont.reset(CreateFontIndirectW(&font));
        normalFont = ownedFont.get();
      }
    }
    if (!linkFont) createLinkFont();
  }

  // The tooltip is owned by the control. If creation fails, tooltip stays empty, and both
  // registerTarget and the mouse relay are skipped.
  tooltip.reset(CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, 0, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                GetModuleHandleW(nullptr), nullptr));

  if (label.empty()) {
    int length = GetWindowTextLengthW(window);
    if (length > 0) {
      // length + 1 leaves room for the NUL. The resize to the copied count drops the terminator,
      // and also any tail when less was copied.
      Text text(static_cast<size_t>(length) + 1, u'\0');
      int copied = GetWindowTextW(window, W(&text[0]), length + 1);
      text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
      label = text;
    }
  }

  // Measured before registerTarget, because the tool's area is linkRect.
  computeLinkRect();

  // Target defaults to the label, so the control's text is both shown and opened.
  if (target.empty() && !label.empty()) target = label;
  if (!target.empty()) registerTarget();

  if (paintsLabel) readBrowserColours();
}

// Copies the normal font's LOGFONT, or the stock system font's, with underline set. If GetObjectW
// fails, linkFont stays empty and paint falls back to normalFont.
void HyperLinkControl::createLinkFont() {
  linkFont.reset();
  LOGFONTW font;
  HGDIOBJ source = normalFont ? static_cast<HGDIOBJ>(normalFont) : GetStockObject(SYSTEM_FONT);
  if (GetObjectW(source, sizeof font, &font) == 0) return;
  font.lfUnderline = TRUE;
  linkFont.reset(CreateFontIndirectW(&font));
}

void HyperLinkControl::registerTarget() {
  if (!tooltip) return;
  SendMessageW(tooltip.get(), TTM_ACTIVATE, TRUE, 0);
  // The layout without the last reserved member, which every comctl32 version accepts.
  constexpr UINT kToolInfoSize = offsetof(TOOLINFOW, lpReserved);
  static_assert(kToolInfoSize == 64, "TOOLINFOW without lpReserved is 64 bytes on x64");
  TOOLINFOW tool = {};
  tool.cbSize = kToolInfoSize;
  // Without TTF_IDISHWND, uId is a plain id and rect marks the hover area in window's client
  // coordinates.
  tool.uFlags = 0;
  tool.hwnd = window;
  tool.uId = 1;
  tool.rect = linkRect;
  tool.hinst = GetModuleHandleW(nullptr);
  tool.lpszText = const_cast<wchar_t*>(W(target));
  SendMessageW(tooltip.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void HyperLinkControl::readBrowserColours() {
  // Read rights are all it takes; a user who may not change the key still gets its colours.
  UniqueKey key(HKEY_CURRENT_USER, kBrowserSettingsKey);
  if (!key) return;
  readColourValue(key, kLinkColourValue, linkColour);
  readColourValue(key, kVisitedColourValue, visitedColour);
}

// Only the kind byte decides: SS_CENTER (1) and SS_RIGHT (2) map to DT_CENTER and DT_RIGHT; every
// other kind draws left.
UINT HyperLinkControl::alignment() const {
  LONG_PTR kind = GetWindowLongPtrW(window, GWL_STYLE) & kStaticKindMask;
  if (kind == SS_CENTER) return DT_CENTER;
  if (kind == SS_RIGHT) return DT_RIGHT;
  return DT_LEFT;
}

// With no text, linkRect keeps its last value, at first empty, so no point is in the link.
// Self-drawing kinds use the whole client area. Otherwise DT_CALCRECT sizes the text from the
// client's top-left and the result is shifted by alignment: client width 200 and text width 120
// give spare 80, so a shift of 40 centred or 80 right.
void HyperLinkControl::computeLinkRect() {
  if (!window || shownText().empty()) return;
  GetClientRect(window, &linkRect);
  if (!paintsLabel) return;
  RECT client = linkRect;
  HDC dc = GetDC(window);
  if (!dc) return;
  HGDIOBJ previousFont = linkFont ? SelectObject(dc, linkFont.get()) : nullptr;
  UINT align = alignment();
  const Text& text = shownText();
  DrawTextW(dc, W(text), static_cast<int>(text.size()), &linkRect,
            DT_CALCRECT | DT_WORDBREAK | align);
  if (previousFont) SelectObject(dc, previousFont);
  ReleaseDC(window, dc);
  LONG spare = (client.right - client.left) - (linkRect.right - linkRect.left);
  LONG shift = align == DT_CENTER ? spare / 2 : align == DT_RIGHT ? spare : 0;
  OffsetRect(&linkRect, shift, 0);
}

void HyperLinkControl::paint(HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  // The parent's WM_CTLCOLORSTATIC brush is asked for, as a plain static does. The whole client is
  // filled here, because onEraseBackground skips the erase.
  HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(
      GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
      reinterpret_cast<LPARAM>(window)));
  if (brush) FillRect(dc, &client, brush);
  SetBkMode(dc, TRANSPARENT);
  // Disabled grey wins over visited, and visited over the plain link colour.
  COLORREF colour = !IsWindowEnabled(window) ? GetSysColor(COLOR_GRAYTEXT)
                    : visited                 ? visitedColour
                                              : linkColour;
  COLORREF previousColour = SetTextColor(dc, colour);
  HFONT font = linkFont ? linkFont.get() : normalFont;
  HGDIOBJ previousFont = font ? SelectObject(dc, font) : nullptr;
  const Text& text = shownText();
  // A copy, so drawing cannot alter the shared linkRect.
  RECT area = linkRect;
  DrawTextW(dc, W(text), static_cast<int>(text.size()), &area, DT_WORDBREAK | alignment());
  if (GetFocus() == window) DrawFocusRect(dc, &linkRect);
  SetTextColor(dc, previousColour);
  if (previousFont) SelectObject(dc, previousFont);
}

void HyperLinkControl::navigate() {
  if (target.empty()) return;
  HINSTANCE result =
      ShellExecuteW(nullptr, L"open", W(target), nullptr, nullptr, SW_SHOWNORMAL);
  // Only a success marks the link visited and repaints it in visitedColour; a failure changes
  // nothing.
  if (reinterpret_cast<INT_PTR>(result) > kShellExecuteFailedUpTo) {
    visited = true;
    invalidate();
  }
}

bool HyperLinkControl::inLink(LPARAM point) const {
  // The signed short casts keep positions left of or above the window negative: 0xFFFB becomes -5,
  // not 65531. That matters while the mouse is captured.
  POINT at = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  return PtInRect(&linkRect, at) != 0;
}

LRESULT HyperLinkControl::passOn(UINT message, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(previousProcedure, window, message, wParam, lParam);
}

// A window without the property gets DefWindowProcW. On WM_NCDESTROY the static runs first. The
// old procedure is put back only if this one is still installed, so a subclass layered on top is
// not overwritten. Clearing window leaves the object without the dead handle.
LRESULT CALLBACK HyperLinkControl::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  auto* link = static_cast<HyperLinkControl*>(GetPropW(window, kLinkProperty));
  if (!link) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    LRESULT result = link->passOn(message, wParam, lParam);
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) ==
        reinterpret_cast<LONG_PTR>(&HyperLinkControl::windowProcedure)) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(link->previousProcedure));
    }
    RemovePropW(window, kLinkProperty);
    link->window = nullptr;
    return result;
  }
  return link->handle(message, wParam, lParam);
}

LRESULT HyperLinkControl::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The relay comes before dispatch, so the tooltip sees mouse messages that a handler answers
  // itself.
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && tooltip) {
    relayToTooltip(message, wParam, lParam);
  }
  if (Handler handler = handlerFor(message)) {
    if (Answer answer = (this->*handler)(wParam, lParam)) return *answer;
  }
  return passOn(message, wParam, lParam);
}

// A linear search of a table built once. Messages not listed get nullptr, and handle passes them
// straight on.
HyperLinkControl::Handler HyperLinkControl::handlerFor(UINT message) {
  struct Entry {
    UINT message;
    Handler handler;
  };
  static const Entry kHandlers[] = {
      {WM_MOUSEMOVE, &HyperLinkControl::onMouseMove},
      {WM_SETCURSOR, &HyperLinkControl::onSetCursor},
      {WM_LBUTTONDOWN, &HyperLinkControl::onButtonDown},
      {WM_LBUTTONUP, &HyperLinkControl::onButtonUp},
      {WM_CHAR, &HyperLinkControl::onChar},
      {WM_GETDLGCODE, &HyperLinkControl::onGetDialogCode},
      {WM_SETFOCUS, &HyperLinkControl::onFocusChange},
      {WM_KILLFOCUS, &HyperLinkControl::onFocusChange},
      {WM_PAINT, &HyperLinkControl::onPaint},
      {WM_PRINTCLIENT, &HyperLinkControl::onPaint},
      {WM_ERASEBKGND, &HyperLinkControl::onEraseBackground},
      {WM_SIZE, &HyperLinkControl::onSize},
      {WM_SETFONT, &HyperLinkControl::onSetFont},
      {WM_ENABLE, &HyperLinkControl::onEnable},
      {WM_GETFONT, &HyperLinkControl::onGetFont},
      {WM_UPDATEUISTATE, &HyperLinkControl::onSwallowed},
      {WM_MOUSELEAVE, &HyperLinkControl::onSwallowed},
      {WM_DESTROY, &HyperLinkControl::onDestroy},
  };
  for (const Entry& entry : kHandlers) {
    if (entry.message == message) return entry.handler;
  }
  return nullptr;
}

void HyperLinkControl::relayToTooltip(UINT message, WPARAM wParam, LPARAM lParam) {
  // TTM_RELAYEVENT needs a full MSG; time and screen position come from the message being handled,
  // unpacked as signed shorts as in inLink.
  MSG relayed = {window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {0, 0}};
  DWORD position = GetMessagePos();
  relayed.pt.x = static_cast<short>(LOWORD(position));
  relayed.pt.y = static_cast<short>(HIWORD(position));
  SendMessageW(tooltip.get(), TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// Outside the link, the static handles the move as usual; inside, the hand is set and the move is
// answered.
HyperLinkControl::Answer HyperLinkControl::onMouseMove(WPARAM, LPARAM lParam) {
  if (target.empty() || !inLink(lParam)) return std::nullopt;
  SetCursor(handCursor.get());
  return 0;
}

// Answering TRUE over the link stops the class cursor from replacing the hand set by onMouseMove.
HyperLinkControl::Answer HyperLinkControl::onSetCursor(WPARAM, LPARAM) {
  if (target.empty()) return std::nullopt;
  POINT at;
  GetCursorPos(&at);
  ScreenToClient(window, &at);
  if (PtInRect(&linkRect, at)) return TRUE;
  return std::nullopt;
}

// Answered even outside the link. Capture makes the button-up reach this window even when the
// mouse is released outside it.
HyperLinkControl::Answer HyperLinkControl::onButtonDown(WPARAM, LPARAM lParam) {
  if (inLink(lParam)) {
    SetFocus(window);
    SetCapture(window);
  }
  return 0;
}

// Navigation needs both a press that began in the link (capture held) and a release inside it. A
// press outside followed by a release inside opens nothing.
HyperLinkControl::Answer HyperLinkControl::onButtonUp(WPARAM, LPARAM lParam) {
  if (GetCapture() == window) {
    ReleaseCapture();
    if (inLink(lParam)) navigate();
  }
  return 0;
}

HyperLinkControl::Answer HyperLinkControl::onChar(WPARAM wParam, LPARAM) {
  if (wParam == L'\r' || wParam == L' ') navigate();
  return 0;
}

// The dialog passes characters on to the link. Enter, though, it takes for its default button
// before any character is made of the key: asked about that key itself, the link wants the
// message too, so that Enter opens the link as Space does.
HyperLinkControl::Answer HyperLinkControl::onGetDialogCode(WPARAM, LPARAM lParam) {
  // lParam is null when the dialog manager asks without a specific message.
  const auto* key = reinterpret_cast<const MSG*>(lParam);
  if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
    return DLGC_WANTCHARS | DLGC_WANTMESSAGE;
  }
  return DLGC_WANTCHARS;
}

// The repaint draws or removes the focus rectangle that paint puts around linkRect.
HyperLinkControl::Answer HyperLinkControl::onFocusChange(WPARAM, LPARAM) {
  if (!paintsLabel) return std::nullopt;
  invalidate();
  return 0;
}

// WM_PRINTCLIENT, and WM_PAINT from some callers, hand over the device context in wParam.
HyperLinkControl::Answer HyperLinkControl::onPaint(WPARAM wParam, LPARAM) {
  if (!paintsLabel) return std::nullopt;
  if (wParam) {
    paint(reinterpret_cast<HDC>(wParam));
  } else {
    PAINTSTRUCT painting;
    HDC dc = BeginPaint(window, &painting);
    if (dc) paint(dc);
    EndPaint(window, &painting);
  }
  return 0;
}

// Answered as erased for every kind, self-drawing statics included.
HyperLinkControl::Answer HyperLinkControl::onEraseBackground(WPARAM, LPARAM) { return 1; }

HyperLinkControl::Answer HyperLinkControl::onSize(WPARAM, LPARAM) {
  computeLinkRect();
  invalidate();
  return 0;
}

// A null wParam leaves normalFont null, so a rebuilt link font starts from the stock system font.
// The static never sees this message, so onGetFont must answer for it. A non-zero lParam repaints
// at once.
HyperLinkControl::Answer HyperLinkControl::onSetFont(WPARAM wParam, LPARAM lParam) {
  // A font given now replaces the control's own, which goes.
  normalFont = reinterpret_cast<HFONT>(wParam);
  if (ownedFont.get() != normalFont) ownedFont.reset();
  if (linkFont) createLinkFont();
  computeLinkRect();
  if (lParam) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
  }
  return 0;
}

// The repaint switches the text to or from COLOR_GRAYTEXT.
HyperLinkControl::Answer HyperLinkControl::onEnable(WPARAM, LPARAM) {
  invalidate();
  UpdateWindow(window);
  return 0;
}

HyperLinkControl::Answer HyperLinkControl::onGetFont(WPARAM, LPARAM) {
  return reinterpret_cast<LRESULT>(normalFont);
}

// Answered here: the static control never sees these.
HyperLinkControl::Answer HyperLinkControl::onSwallowed(WPARAM, LPARAM) { return 0; }

// Lets go of what the link made; the static control still sees the message.
HyperLinkControl::Answer HyperLinkControl::onDestroy(WPARAM, LPARAM) {
  // The link's handles are freed at WM_DESTROY, while WM_NCDESTROY, which comes later, restores
  // the procedure.
  tooltip.reset();
  normalFont = nullptr;
  ownedFont.reset();
  linkFont.reset();
  return std::nullopt;
}

}  // namespace koru
