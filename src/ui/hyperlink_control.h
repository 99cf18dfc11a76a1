// A static control taken over to show a clickable link: underlined text in link colours, a
// pointing hand and a tooltip over the text, opened with the shell on a click, Enter or Space.
#pragma once

#include <optional>

#include "support/text.h"
#include "support/win/unique.h"
#include "support/win/windows.h"

namespace koru {

class HyperLinkControl {
 public:
  HyperLinkControl() = default;
  ~HyperLinkControl();
  HyperLinkControl(const HyperLinkControl&) = delete;
  HyperLinkControl& operator=(const HyperLinkControl&) = delete;

  /// The font the label is drawn in (underlined); the control does not own it. Set before
  /// attaching; without one the icon-title font is used, which the control makes and owns.
  void setNormalFont(HFONT font) { normalFont = font; }
  bool hasNormalFont() const { return normalFont != nullptr; }

  /// Subclasses the control and initialises the link; label and target default to the
  /// control's own text. A failed subclassing leaves a plain static.
  void attachHyperLink(HWND control);

  /// Opens the target with the shell; marks the link visited when that worked.
  void navigate();

 private:
  static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT passOn(UINT message, WPARAM wParam, LPARAM lParam);
  void relayToTooltip(UINT message, WPARAM wParam, LPARAM lParam);

  // One handler for each message the link treats itself. An empty answer passes the message on
  // to the static control's own procedure.
  using Answer = std::optional<LRESULT>;
  using Handler = Answer (HyperLinkControl::*)(WPARAM wParam, LPARAM lParam);
  static Handler handlerFor(UINT message);
  Answer onMouseMove(WPARAM wParam, LPARAM lParam);
  Answer onSetCursor(WPARAM wParam, LPARAM lParam);
  Answer onButtonDown(WPARAM wParam, LPARAM lParam);
  Answer onButtonUp(WPARAM wParam, LPARAM lParam);
  Answer onChar(WPARAM wParam, LPARAM lParam);
  Answer onGetDialogCode(WPARAM wParam, LPARAM lParam);
  Answer onFocusChange(WPARAM wParam, LPARAM lParam);
  Answer onPaint(WPARAM wParam, LPARAM lParam);
  Answer onEraseBackground(WPARAM wParam, LPARAM lParam);
  Answer onSize(WPARAM wParam, LPARAM lParam);
  Answer onSetFont(WPARAM wParam, LPARAM lParam);
  Answer onEnable(WPARAM wParam, LPARAM lParam);
  Answer onGetFont(WPARAM wParam, LPARAM lParam);
  Answer onSwallowed(WPARAM wParam, LPARAM lParam);
  Answer onDestroy(WPARAM wParam, LPARAM lParam);

  void computeLinkRect();
  void createLinkFont();
  void registerTarget();
  void readBrowserColours();
  void paint(HDC dc);
  UINT alignment() const;
  bool inLink(LPARAM point) const;
  const Text& shownText() const { return label.empty() ? target : label; }
  void invalidate() { InvalidateRect(window, nullptr, TRUE); }

  HWND window = nullptr;  // the static control, owned by its dialog
  WNDPROC previousProcedure = nullptr;
  Text label;
  Text target;
  UniqueCursor handCursor;
  HFONT normalFont = nullptr;  // the one given, or ownedFont
  UniqueFont ownedFont;
  UniqueFont linkFont;
  RECT linkRect = {0, 0, 0, 0};
  UniqueWindow tooltip;
  COLORREF linkColour = RGB(0, 0, 255);
  COLORREF visitedColour = RGB(128, 0, 128);
  bool paintsLabel = true;
  bool visited = false;
};

}  // namespace koru
