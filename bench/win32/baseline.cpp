// The yardstick for the benchmark under Wine: the same window, list and
// button as the program's, in plain Win32 with nothing in between, so that
// what it costs to start is what Windows (here: Wine) itself costs. It has
// what the program's window needs to look the same: common controls v6 from
// its manifest and the system's message font; no icon, no class library, no
// window description.
#include <windows.h>
// commctrl.h needs the types windows.h declares.
#include <commctrl.h>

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

  RECT bounds{0, 0, 320, 279};
  AdjustWindowRectEx(&bounds, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND window =
      CreateWindowExW(0, L"BenchBaseline", L"Form1", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 234, 157,
                      bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr, nullptr, instance, nullptr);
  HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY, 68,
                              10, 177, 169, window, reinterpret_cast<HMENU>(100), instance, nullptr);
  HWND button = CreateWindowExW(0, L"BUTTON", L"Распознать", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 90,
                                213, 131, 44, window, reinterpret_cast<HMENU>(101), instance, nullptr);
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
