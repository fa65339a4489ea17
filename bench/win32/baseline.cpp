// The yardstick for the benchmark under Wine: the same window, list and
// button as the program's, in plain Win32 with nothing in between, so that
// what it costs to start is what Windows (here: Wine) itself costs. It has
// what the program's window needs to look the same: common controls v6 from
// its manifest and the system's message font; no icon, no class library, no
// window description. Its places are the shipped window's as the tests
// expect them (tests/layout.inc).
#include <windows.h>
// commctrl.h needs the types windows.h declares.
#include <commctrl.h>

#include "tests/layout.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  constexpr const TShippedPlace& kWindow = ShippedPlace("Form1");
  constexpr const TShippedPlace& kList = ShippedPlace("ListBox1");
  constexpr const TShippedPlace& kButton = ShippedPlace("Button1");
  HINSTANCE instance = GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"BenchBaseline";
  RegisterClassExW(&windowClass);

  RECT bounds{0, 0, kWindow.Width, kWindow.Height};
  AdjustWindowRectEx(&bounds, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window =
      CreateWindowExW(0, L"BenchBaseline", L"Form1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kWindow.Left, kWindow.Top,
                      bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, nullptr);
  HWND list =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, kList.Left,
                      kList.Top, kList.Width, kList.Height, window, reinterpret_cast<HMENU>(100), instance, nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", L"Распознать", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                kButton.Left, kButton.Top, kButton.Width, kButton.Height, window,
                                reinterpret_cast<HMENU>(101), instance, nullptr);
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  ShowWindow(window, SW_SHOWDEFAULT);
  UpdateWindow(window);
  SetFocus(list);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  DeleteObject(font);
  return static_cast<int>(message.wParam);
}
