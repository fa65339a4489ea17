#include "platform/Form.h"

#include "platform/Application.h"
#include "platform/Private.h"
#include "platform/win32/native.h"

#include <unknwn.h>

#include <memory>
#include <stdexcept>

namespace {

const wchar_t kFormClass[] = L"FibreIdForm";

struct TIcons {
  HICON Large;
  HICON Small;
};

// MAINICON at the sizes the system asks for; the loader picks the nearest
// image of the group. Missing icons (a test program without resources) are
// null, and the system's default stands in.
const TIcons& Icons() {
  static const TIcons icons = [] {
    const auto load = [](int cx, int cy) {
      return static_cast<HICON>(LoadImageW(win32::Instance(), L"MAINICON", IMAGE_ICON, GetSystemMetrics(cx),
                                           GetSystemMetrics(cy), LR_DEFAULTCOLOR | LR_SHARED));
    };
    return TIcons{load(SM_CXICON, SM_CYICON), load(SM_CXSMICON, SM_CYSMICON)};
  }();
  return icons;
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = static_cast<TForm*>(win32::ControlOf(window));
  if (form == nullptr || form->Native() == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  TNativeControl& native = *form->Native();
  switch (message) {
    case WM_COMMAND: {
      // A child's notification goes to the control that sent it. IDOK and
      // IDCANCEL, which the dialog manager sends for Enter and Escape, come
      // from no child and are ignored: the window has no default or cancel
      // button.
      const TControl* from = win32::ControlOf(reinterpret_cast<HWND>(lParam));
      if (from != nullptr && from->Native() != nullptr && from->Native()->Command) {
        const std::function<void(WORD)>& command = from->Native()->Command;
        const WORD code = HIWORD(wParam);
        RunEventHandler([&command, code] { command(code); });
      }
      return 0;
    }
    case DM_GETDEFID: {
      // The window has no default button, but a push button with the focus
      // acts as one, so Enter presses it however it got the focus. The
      // dialog manager makes a button it tabs to the default itself; one
      // focused by a click it leaves as it was, and asks here.
      const HWND focus = GetFocus();
      if (focus != nullptr && IsChild(window, focus) &&
          (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
        return MAKELRESULT(GetDlgCtrlID(focus), DC_HASDEFID);
      return 0;
    }
    case WM_DPICHANGED: {
      // Moved to a monitor of another resolution: the system suggests the
      // rectangle that keeps the window where it was, at the new size.
      const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
      form->ScreenMetricsChanged({HIWORD(wParam), win32::InterfaceFont()}, true);
      return 0;
    }
    case WM_SETTINGCHANGE:
      // Perhaps the system's fonts (SPI_SETNONCLIENTMETRICS): the controls'
      // font and the layout follow the message font. Nothing changes when
      // it is the same size as before.
      if (wParam == SPI_SETNONCLIENTMETRICS) form->ScreenMetricsChanged(win32::Metrics(window), false);
      break;
    case WM_CLOSE:
      RunEventHandler([form] { form->Close(); });  // refused while a question box is open
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) native.LastFocus = focus;
      } else if (native.LastFocus != nullptr && IsWindow(native.LastFocus) && !HIWORD(wParam)) {
        SetFocus(native.LastFocus);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (native.LastFocus != nullptr && IsWindow(native.LastFocus)) {
        SetFocus(native.LastFocus);
        return 0;
      }
      break;
    case WM_DESTROY:
      if (form == Application->MainForm()) PostQuitMessage(0);
      break;
    case WM_NCDESTROY: native.Handle = nullptr; break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterFormClass() {
  static const ATOM atom = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FormProc;
    wc.hInstance = win32::Instance();
    wc.hIcon = Icons().Large;
    wc.hIconSm = Icons().Small;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kFormClass;
    return RegisterClassExW(&wc);
  }();
  if (atom == 0) throw std::runtime_error("cannot register the window class");
}

}  // namespace

void TForm::DoCreateHandle() {
  RegisterFormClass();
  const SIZE frame = win32::FrameSize(ScaleToScreen(Width()), ScaleToScreen(Height()), win32::kFormStyle,
                                      win32::kFormExStyle, PixelsPerInch());
  // Made where it is to be: the monitor it opens on gives it its resolution.
  auto native = std::make_unique<TNativeControl>();
  native->Handle =
      CreateWindowExW(win32::kFormExStyle, kFormClass, L"", win32::kFormStyle, ScaleToScreen(Left()),
                      ScaleToScreen(Top()), frame.cx, frame.cy, nullptr, nullptr, win32::Instance(), nullptr);
  if (native->Handle == nullptr)
    throw std::runtime_error("cannot create a window (error " + std::to_string(GetLastError()) + ")");
  SetWindowLongPtrW(native->Handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TControl*>(this)));
  SendMessageW(native->Handle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Icons().Large));
  SendMessageW(native->Handle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Icons().Small));
  FNative = native.release();
  // Made at the system's resolution, the window has that of the monitor it
  // opened on, which may be another.
  // Not the native callback's entry: a failure here is the window's
  // creation failing, for its caller to see.
  ChangeScale({static_cast<int>(win32::WindowDpi(FNative->Handle)), FontScale()}, false);
}

void TForm::DoSetCaption() { SetWindowTextW(FNative->Handle, win32::Widen(FCaption).c_str()); }

bool TForm::DoShow() {
  // SW_SHOWDEFAULT: the first window follows what the starting program asked
  // for (normal, minimised, maximised).
  ShowWindow(FNative->Handle, SW_SHOWDEFAULT);
  UpdateWindow(FNative->Handle);
  return false;
}

void TForm::DoHide() { ShowWindow(FNative->Handle, SW_HIDE); }

// UI Automation's notification, which Narrator, NVDA and JAWS speak without
// the focus moving: a list box tells a screen reader nothing of a line
// appended while the focus is elsewhere. The calls, and the string allocator
// they take their texts from, are looked up on the first announcement, so
// that no DLL loads for them at start-up; a system without them (older
// Windows, Wine) announces nothing.
void win32::Announce(HWND window, std::string_view text) {
  struct TCalls {
    HRESULT(WINAPI* HostProvider)(HWND, IUnknown**);
    HRESULT(WINAPI* Raise)(IUnknown*, int kind, int processing, wchar_t* text, wchar_t* activity);
    wchar_t*(WINAPI* AllocString)(const wchar_t*);
    void(WINAPI* FreeString)(wchar_t*);
  };
  static const TCalls calls{
      SystemFunction<decltype(TCalls::HostProvider)>(L"UIAutomationCore.dll", "UiaHostProviderFromHwnd"),
      SystemFunction<decltype(TCalls::Raise)>(L"UIAutomationCore.dll", "UiaRaiseNotificationEvent"),
      SystemFunction<decltype(TCalls::AllocString)>(L"OleAut32.dll", "SysAllocString"),
      SystemFunction<decltype(TCalls::FreeString)>(L"OleAut32.dll", "SysFreeString")};
  if (!calls.HostProvider || !calls.Raise || !calls.AllocString || !calls.FreeString) return;
  IUnknown* provider = nullptr;
  if (FAILED(calls.HostProvider(window, &provider)) || provider == nullptr) return;
  wchar_t* line = calls.AllocString(Widen(text).c_str());
  wchar_t* activity = calls.AllocString(L"fibreid.line");
  // NotificationKind_ItemAdded, NotificationProcessing_ImportantAll: one line
  // per identification the user asked for, each said in full.
  calls.Raise(provider, 0, 0, line, activity);
  calls.FreeString(activity);
  calls.FreeString(line);
  provider->Release();
}

void TForm::DoAnnounce(const std::string& text) { win32::Announce(FNative->Handle, text); }
