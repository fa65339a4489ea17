// The Win32 backend: every control is a native window (our own class for a
// form, the system's BUTTON and LISTBOX for the controls), reached through
// the W calls. Texts cross the edge here, UTF-8 inside, UTF-16 outside.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

class TControl;

struct TNativeControl {
  explicit TNativeControl(TControl* control) : Control(control) {}
  TControl* Control;
  // Null once the window is gone, whoever destroyed it.
  HWND Handle = nullptr;
  // A form's child that had the focus when the form was last deactivated;
  // it gets the focus back when the form is activated again.
  HWND LastFocus = nullptr;
};

namespace win32 {

inline std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

inline std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// The system's message font (what message boxes use), made once. Windows
// gives a child window the old System font unless it is told otherwise.
HFONT MessageFont();

// Creates the native window of a control inside its parent's, with the
// control's bounds, the message font and a control id of its own; the
// window's user data points back at the control.
HWND CreateChild(TControl* control, const wchar_t* className, DWORD style, DWORD exStyle, std::string_view text);

// The control whose native window this is, or null for a foreign window.
TControl* ControlOf(HWND window);

// Window styles of a form; the backend sizes the outer frame from these.
inline constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The dialog manager (IsDialogMessage) steps into the children with Tab.
inline constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace win32
