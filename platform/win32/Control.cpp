#include "platform/Control.h"

#include "platform/win32/native.h"

#include <stdexcept>
#include <string>

namespace win32 {

std::optional<NONCLIENTMETRICSW> NonClientMetrics() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return std::nullopt;
  return metrics;
}

HFONT MessageFont() {
  static const HFONT font = [] {
    const std::optional<NONCLIENTMETRICSW> metrics = NonClientMetrics();
    if (!metrics) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const HFONT made = CreateFontIndirectW(&metrics->lfMessageFont);
    return made != nullptr ? made : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

HWND CreateChild(TControl* control, const wchar_t* className, DWORD style, DWORD exStyle, std::string_view text) {
  // Ids start well above IDOK and IDCANCEL, which the dialog manager sends
  // for Enter and Escape: no control of ours may answer to those.
  static WORD nextId = 100;
  const HWND parent = control->Parent()->Native()->Handle;
  const HWND window = CreateWindowExW(exStyle, className, Widen(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                                      control->Left(), control->Top(), control->Width(), control->Height(), parent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nextId++)), Instance(), nullptr);
  if (window == nullptr)
    throw std::runtime_error("cannot create a control window (error " + std::to_string(GetLastError()) + ")");
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont()), FALSE);
  return window;
}

TControl* ControlOf(HWND window) {
  if (window == nullptr) return nullptr;
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace win32

void TControl::DoSetBounds() {
  const HWND window = FNative->Handle;
  if (window == nullptr) return;
  if (FParent == nullptr) {
    // A form stores its client size; the frame is added around it.
    RECT frame{0, 0, FWidth, FHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, FLeft, FTop, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveWindow(window, FLeft, FTop, FWidth, FHeight, TRUE);
  }
}

void TControl::DoSetFocus() {
  if (FNative->Handle != nullptr) ::SetFocus(FNative->Handle);
}

void TControl::DoDestroyHandle() {
  TNativeControl* native = FNative;
  FNative = nullptr;
  if (native->Handle != nullptr) {
    // Also at exit, after the loop: the window no longer leads back to a
    // control that is half destroyed, so its last messages reach nothing.
    SetWindowLongPtrW(native->Handle, GWLP_USERDATA, 0);
    DestroyWindow(native->Handle);
  }
  delete native;
}
