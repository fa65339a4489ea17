#include "platform/Control.h"

#include "platform/Private.h"
#include "platform/win32/native.h"

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace {

// The resolution calls of Windows 10, looked up at run time so that the
// program still starts on older systems.
template <class F>
F User32(const char* name) {
  return win32::SystemFunction<F>(L"user32.dll", name);
}

struct TDpiCalls {
  decltype(&::GetDpiForWindow) ForWindow = User32<decltype(&::GetDpiForWindow)>("GetDpiForWindow");
  decltype(&::GetDpiForSystem) ForSystem = User32<decltype(&::GetDpiForSystem)>("GetDpiForSystem");
  decltype(&::GetSystemMetricsForDpi) Metrics = User32<decltype(&::GetSystemMetricsForDpi)>("GetSystemMetricsForDpi");
  decltype(&::SystemParametersInfoForDpi) Parameters =
      User32<decltype(&::SystemParametersInfoForDpi)>("SystemParametersInfoForDpi");
  decltype(&::AdjustWindowRectExForDpi) Frame =
      User32<decltype(&::AdjustWindowRectExForDpi)>("AdjustWindowRectExForDpi");
};

const TDpiCalls& Dpi() {
  static const TDpiCalls calls;
  return calls;
}

}  // namespace

namespace win32 {

UINT SystemDpi() {
  if (Dpi().ForSystem != nullptr) return Dpi().ForSystem();
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDescriptionPixelsPerInch;
}

UINT WindowDpi(HWND window) {
  const UINT dpi = Dpi().ForWindow != nullptr ? Dpi().ForWindow(window) : 0;
  return dpi != 0 ? dpi : SystemDpi();
}

int SystemMetric(int index, UINT dpi) {
  if (Dpi().Metrics != nullptr) return Dpi().Metrics(index, dpi);
  return MulDivRound(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

std::optional<NONCLIENTMETRICSW> NonClientMetrics(UINT dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (Dpi().Parameters != nullptr) {
    if (!Dpi().Parameters(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return std::nullopt;
    return metrics;
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return std::nullopt;
  // Without the call for a resolution, the fonts are the system resolution's.
  const int system = static_cast<int>(SystemDpi());
  for (LOGFONTW* font : {&metrics.lfCaptionFont, &metrics.lfSmCaptionFont, &metrics.lfMenuFont, &metrics.lfStatusFont,
                         &metrics.lfMessageFont})
    font->lfHeight = MulDivRound(font->lfHeight, static_cast<int>(dpi), system);
  return metrics;
}

SIZE FrameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
  RECT frame{0, 0, clientWidth, clientHeight};
  if (Dpi().Frame != nullptr)
    Dpi().Frame(&frame, style, FALSE, exStyle, dpi);
  else
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

HFONT MessageFont(UINT dpi) {
  const std::optional<NONCLIENTMETRICSW> metrics = NonClientMetrics(dpi);
  if (!metrics) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Fonts live as long as the program: a window may still use one. One for
  // each font the system has given, which the user may change meanwhile.
  const LOGFONTW& wanted = metrics->lfMessageFont;
  static std::map<std::tuple<LONG, LONG, BYTE, BYTE, std::wstring>, HFONT> fonts;
  HFONT& font = fonts[{wanted.lfHeight, wanted.lfWeight, wanted.lfItalic, wanted.lfCharSet, wanted.lfFaceName}];
  if (font == nullptr) font = CreateFontIndirectW(&wanted);
  return font != nullptr ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

TFontScale InterfaceFont() {
  // The message font, in pixels at 96 dots per inch, that window
  // descriptions are laid out for here: Windows' own, Segoe UI 9 pt. A
  // larger one (the user's choice; Windows' "Make text bigger" is reported
  // to enlarge it too) scales the layout by its size over this one.
  constexpr int kLayoutFontPixels = 12;
  const std::optional<NONCLIENTMETRICSW> metrics = NonClientMetrics(kDescriptionPixelsPerInch);
  // A positive height is the cell's rather than the characters', a little
  // larger: near enough for this; none at all is the system's default.
  const LONG height = metrics ? std::abs(metrics->lfMessageFont.lfHeight) : 0;
  if (height == 0) return {kLayoutFontPixels, kLayoutFontPixels};
  return {static_cast<int>(height), kLayoutFontPixels};
}

TScreenMetrics Metrics(HWND window) {
  return {static_cast<int>(window != nullptr ? WindowDpi(window) : SystemDpi()), InterfaceFont()};
}

HWND CreateChild(TControl* control, const wchar_t* className, DWORD style, DWORD exStyle) {
  // Ids start well above IDOK and IDCANCEL, which the dialog manager sends
  // for Enter and Escape: no control of ours may answer to those.
  static WORD nextId = 100;
  const HWND parent = control->Parent()->Native()->Handle;
  const HWND window = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nextId++)), Instance(), nullptr);
  if (window == nullptr)
    throw std::runtime_error("cannot create a control window (error " + std::to_string(GetLastError()) + ")");
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(MessageFont(control->PixelsPerInch())), FALSE);
  return window;
}

TControl* ControlOf(HWND window) {
  if (window == nullptr) return nullptr;
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace win32

TScreenMetrics ScreenMetrics() { return win32::Metrics(nullptr); }

void TControl::DoSetBounds() {
  const HWND window = FNative->Handle;
  if (window == nullptr) return;
  if (FParent == nullptr) {
    // A form stores its client size; the frame is added around it.
    const SIZE frame = win32::FrameSize(ScaleToScreen(FWidth), ScaleToScreen(FHeight),
                                        static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                                        static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), PixelsPerInch());
    SetWindowPos(window, nullptr, ScaleToScreen(FLeft), ScaleToScreen(FTop), frame.cx, frame.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    MoveWindow(window, ScaleToScreen(FLeft), ScaleToScreen(FTop), ScaleToScreen(FWidth), ScaleToScreen(FHeight), TRUE);
  }
}

void TControl::DoChangeScale() {
  DoSetBounds();
  if (FParent != nullptr && FNative->Handle != nullptr)
    SendMessageW(FNative->Handle, WM_SETFONT, reinterpret_cast<WPARAM>(win32::MessageFont(PixelsPerInch())), TRUE);
}

void TControl::DoSetFocus() {
  if (FNative->Handle != nullptr) ::SetFocus(FNative->Handle);
}

// Windows gives a list box the accessible name of a label in front of it,
// and this window has none; any other name takes COM's annotation
// services, which nothing else here loads. The controls keep the system's.
void TControl::DoSetAccessibleName() {}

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
