// The Win32 backend. It defines the common classes' Do… members:
//   Application.cpp  common controls, the message loop, standard error,
//                    the system's DLLs and their functions
//   Control.cpp      child windows, bounds, focus and destruction
//   Form.cpp         our own window class; passes notifications on;
//                    announcements through UI Automation
//   Button.cpp       a BUTTON that handles its own BN_CLICKED
//   ListBox.cpp      a LISTBOX
//   Dialogs.cpp      the message box, a dialog built from a template
//   Resources.cpp    RCDATA resources of the executable
// Every control is a native window, reached through the W calls. Texts
// cross the edge here, UTF-8 inside, UTF-16 outside.
//
// Implemented features:
//  - Per-monitor resolution: each window has its monitor's and follows
//    WM_DPICHANGED; before Windows 10 everything is at the system's.
//  - The layout grows with a message font larger than 12 pixels at 96 dots
//    per inch, read at start and again on WM_SETTINGCHANGE. Wine (8) tells
//    a running program of a new font but goes on giving it the old one, so
//    there only a program started afterwards follows it.
//  - The question box is a dialog of our own, as Windows' own boxes look;
//    in it a held key's repeats are dropped and access keys follow
//    TCaption::ChosenBy, so that Alt + the key where Y is answers Yes under
//    a Cyrillic layout too. Elsewhere the dialog manager matches them.
//  - Announcements as UI Automation notifications.
//  - System DLLs from the system folder only, never from the program's own
//    (SystemFunction); what the system loads for the program too, from
//    Windows 8, or 7 with update KB2533623, on.
// Missing features:
//  - DoSetAccessibleName does nothing: the controls keep the system's names
//    (a list box has none, as no label stands before it). Another name would
//    take COM's annotation services, which nothing else here loads.
//  - Announcements need Windows 10 1709 or later: on older Windows and under
//    Wine nothing is said.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TControl;
struct TFontScale;
struct TScreenMetrics;

struct TNativeControl {
  // Null once the window is gone, whoever destroyed it.
  HWND Handle = nullptr;
  // What the control does with a notification code that its window sends
  // to the parent in WM_COMMAND; the parent passes each one on.
  std::function<void(WORD code)> Command;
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

inline HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

// Windows looks for a DLL named without a path in the program's own folder
// first, and the portable copy is unpacked wherever its user likes, beside
// whatever else lies there: every DLL the program loads after start-up is
// one of the system's, and comes from the system folder only.
//
// From here on, a DLL that the system itself loads for the program (the
// theme's, those of the DLLs below) comes from the system folder too, where
// the system can be told so (Windows 8, or 7 with update KB2533623). Called
// before anything else is done.
void LoadDllsFromTheSystemFolderOnly();
// One of the system's DLLs, loaded from the system folder, or null where
// this system lacks it. ByFullPath is the way for systems that cannot be
// told where to look: the DLL by its full path in the system folder, and
// what it loads in turn looked for from there instead of the program's
// folder.
HMODULE LoadSystemDll(const wchar_t* dll);
HMODULE LoadSystemDllByFullPath(const wchar_t* dll);
// A function of one of the system's DLLs, or null where this system lacks
// it: what newer systems added is looked up at run time, so that the
// program still starts on older ones.
FARPROC SystemFunction(const wchar_t* dll, const char* name);
template <class F>
F SystemFunction(const wchar_t* dll, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(SystemFunction(dll, name)));
}
// What SystemFunction gives for that function from now on, in place of the
// system's: the tests see through it what the program would send to a call
// that the system they run on lacks.
void ReplaceSystemFunction(const wchar_t* dll, const char* name, FARPROC standIn);

// Says a text through UI Automation's notification, where the system has
// it (Windows 10 1709 and later), as raised by the window.
void Announce(HWND window, std::string_view text);

// Writes the bytes to standard error when the process has one: a GUI
// program started from a console or with its output redirected.
void WriteStandardError(std::string_view text);

// The process is per-monitor DPI aware (its manifest says so): every window
// has the resolution of the monitor it is on, and lengths, fonts and system
// metrics are asked for at that resolution. The calls for it came with
// Windows 10; where they are missing, everything is at the system's one.
UINT WindowDpi(HWND window);
UINT SystemDpi();
int SystemMetric(int index, UINT dpi);
// The fonts and sizes of the window frame and message boxes as the system
// has them now at a resolution, or nothing when it cannot say.
std::optional<NONCLIENTMETRICSW> NonClientMetrics(UINT dpi);
// The outer size of a window with this client size, styles and resolution.
SIZE FrameSize(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

// The system's message font (what message boxes use) at a resolution, made
// once for each. Windows gives a child window the old System font unless it
// is told otherwise.
HFONT MessageFont(UINT dpi);
// The system's message font, which the controls are given, against the one
// the layouts fit, in pixels at 96 dots per inch.
TFontScale InterfaceFont();
// Both as the common part takes them (ScreenMetrics,
// TForm::ScreenMetricsChanged): the window's resolution, or the system's
// for none, and the interface font.
TScreenMetrics Metrics(HWND window);

// Creates the native window of a control inside its parent's, with the
// message font at the control's resolution and a control id of its own;
// the window's user data points back at the control. Its bounds and text
// come after, as the common part replays them.
HWND CreateChild(TControl* control, const wchar_t* className, DWORD style, DWORD exStyle);

// The control whose native window this is, or null for a foreign window.
TControl* ControlOf(HWND window);

// A key-down that the system marks as a held key's repeat (bit 30 of
// lParam: the key was already down, also when it went down before the
// window now focused opened).
inline bool IsRepeatedKeyDown(const MSG& message) {
  return (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) && (message.lParam & (1 << 30)) != 0;
}

// Window styles of a form; the backend sizes the outer frame from these.
inline constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
// The dialog manager (IsDialogMessage) steps into the children with Tab.
inline constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

}  // namespace win32
