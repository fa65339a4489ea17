#include "platform/Dialogs.h"

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/Private.h"
#include "platform/win32/native.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

// The question box is a dialog of our own, built from a template in memory:
// MessageBoxW cannot give a Yes/No box that Escape and the close button end
// (it greys the close button and ignores Escape without a Cancel button),
// and a task dialog ignores Escape under Wine. The buttons' control ids are
// their modal results, which have the values of IDYES, IDNO and the others.

namespace {

constexpr WORD kIconId = 0x0F00;
constexpr WORD kTextId = 0x0F01;
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// A DLGTEMPLATE and its items, in 16-bit words: the items must start on
// 32-bit boundaries.
class TDialogTemplate {
 public:
  void Word(WORD value) { FWords.push_back(value); }
  void DWord(DWORD value) {
    Word(LOWORD(value));
    Word(HIWORD(value));
  }
  void Text(const std::wstring& text) {
    for (wchar_t c : text) Word(static_cast<WORD>(c));
    Word(0);
  }
  // Items get their real bounds when the box lays itself out.
  void Item(DWORD style, WORD id, WORD classAtom, const std::wstring& text) {
    if (FWords.size() % 2 != 0) Word(0);
    DWord(WS_CHILD | WS_VISIBLE | style);
    DWord(0);
    for (int i = 0; i < 4; ++i) Word(0);
    Word(id);
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);  // no creation data
  }
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(FWords.data()); }

 private:
  std::vector<WORD> FWords;
};

// What the box lays out, in pixels at the box's resolution (that of the
// monitor it is on).
struct TMetrics {
  UINT Dpi;
  int Scale(int pixelsAt96) const { return ScaleToScreen(pixelsAt96, static_cast<int>(Dpi)); }
};

SIZE MeasureText(HDC dc, const std::wstring& text, int maxWidth, UINT format) {
  RECT r{0, 0, maxWidth, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
  return {r.right - r.left, r.bottom - r.top};
}

// Room for the title and the frame's buttons beside it, so that a short
// question does not cut the title off.
int TitleWidth(HWND dialog, UINT dpi) {
  const std::optional<NONCLIENTMETRICSW> metrics = win32::NonClientMetrics(dpi);
  if (!metrics) return 0;
  const HFONT font = CreateFontIndirectW(&metrics->lfCaptionFont);
  if (font == nullptr) return 0;
  wchar_t title[256] = L"";
  GetWindowTextW(dialog, title, 256);
  const HDC dc = GetDC(dialog);
  const HGDIOBJ previous = SelectObject(dc, font);
  const SIZE size = MeasureText(dc, title, 0, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);
  DeleteObject(font);
  return static_cast<int>(size.cx) + 6 * win32::SystemMetric(SM_CXSIZE, dpi);
}

// The system's own picture for the box's icon.
const wchar_t* IconResourceOf(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::Warning: return IDI_WARNING;
    case TBoxIcon::Error: return IDI_ERROR;
    case TBoxIcon::Information: return IDI_INFORMATION;
    case TBoxIcon::Question: return IDI_QUESTION;
  }
  return IDI_INFORMATION;
}

RECT WorkAreaNear(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcWork;
}

// The layout of Windows' own message boxes: icon and text in a white area,
// the buttons right-aligned in a band of the dialog colour below it.
struct TBoxState {
  const TMessageBox* Box;
  int BandTop = 0;
  HWND Dialog = nullptr;
};

void LayOut(HWND dialog, TBoxState& state) {
  const TMessageBox& box = *state.Box;
  const HDC dc = GetDC(dialog);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
  const HGDIOBJ previous = SelectObject(dc, font);
  const TMetrics m{win32::WindowDpi(dialog)};

  const RECT work = WorkAreaNear(GetWindow(dialog, GW_OWNER) != nullptr ? GetWindow(dialog, GW_OWNER) : dialog);
  const int margin = m.Scale(11);
  const int iconSize = win32::SystemMetric(SM_CXICON, m.Dpi);
  const int iconGap = m.Scale(10);
  const SIZE text = MeasureText(dc, win32::Widen(box.Message), (work.right - work.left) * 5 / 8,
                                DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);

  const int buttonHeight = m.Scale(23);
  const int buttonGap = m.Scale(6);
  std::vector<int> widths;
  int buttonsWidth = 0;
  for (const TMessageBoxButton& b : box.Buttons) {
    const SIZE caption = MeasureText(dc, win32::Widen(b.Caption), 0, DT_SINGLELINE);
    widths.push_back(std::max(m.Scale(75), static_cast<int>(caption.cx) + m.Scale(16)));
    buttonsWidth += widths.back() + (widths.size() > 1 ? buttonGap : 0);
  }
  SelectObject(dc, previous);
  ReleaseDC(dialog, dc);

  const int contentHeight = std::max(iconSize, static_cast<int>(text.cy));
  const int clientWidth = std::max({margin + iconSize + iconGap + static_cast<int>(text.cx) + 2 * margin,
                                    buttonsWidth + 2 * margin, TitleWidth(dialog, m.Dpi) + 2 * margin});
  state.BandTop = 2 * margin + contentHeight;
  const int clientHeight = state.BandTop + buttonHeight + 2 * margin;

  MoveWindow(GetDlgItem(dialog, kIconId), margin, margin + (contentHeight - iconSize) / 2, iconSize, iconSize, FALSE);
  MoveWindow(GetDlgItem(dialog, kTextId), margin + iconSize + iconGap, margin + (contentHeight - text.cy) / 2, text.cx,
             text.cy, FALSE);
  int x = clientWidth - margin - buttonsWidth;
  for (std::size_t i = 0; i < box.Buttons.size(); ++i) {
    MoveWindow(GetDlgItem(dialog, box.Buttons[i].Result), x, state.BandTop + margin, widths[i], buttonHeight, FALSE);
    x += widths[i] + buttonGap;
  }

  // Centred over the owner (or the screen), kept inside the work area.
  const SIZE frame = win32::FrameSize(clientWidth, clientHeight, static_cast<DWORD>(GetWindowLongW(dialog, GWL_STYLE)),
                                      static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE)), m.Dpi);
  const int width = frame.cx;
  const int height = frame.cy;
  RECT over = work;
  if (const HWND owner = GetWindow(dialog, GW_OWNER); owner != nullptr && IsWindowVisible(owner) && !IsIconic(owner))
    GetWindowRect(owner, &over);
  int left = (over.left + over.right - width) / 2;
  int top = (over.top + over.bottom - height) / 2;
  left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - width));
  top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - height));
  SetWindowPos(dialog, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto& state = *reinterpret_cast<TBoxState*>(lParam);
    state.Dialog = dialog;
    // The box's icon at the box's resolution: LoadIcon would give the
    // system resolution's size, stretched when drawn.
    const int iconSize = win32::SystemMetric(SM_CXICON, win32::WindowDpi(dialog));
    SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadImageW(nullptr, IconResourceOf(state.Box->Icon), IMAGE_ICON,
                                                            iconSize, iconSize, LR_SHARED)),
                        0);
    LayOut(dialog, state);
    const int defaultId = state.Box->Buttons[state.Box->DefaultButton].Result;
    SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(defaultId), 0);
    SetFocus(GetDlgItem(dialog, defaultId));
    return FALSE;  // the focus is set
  }
  auto* state = reinterpret_cast<TBoxState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (state == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDCANCEL) {  // Escape, and the close button through WM_CLOSE
        EndDialog(dialog, state->Box->CancelResult);
        return TRUE;
      }
      if (HIWORD(wParam) == BN_CLICKED)
        for (const TMessageBoxButton& b : state->Box->Buttons)
          if (b.Result == id) {
            EndDialog(dialog, id);
            return TRUE;
          }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(dialog, state->Box->CancelResult); return TRUE;
    case WM_ERASEBKGND: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      RECT client;
      GetClientRect(dialog, &client);
      RECT band = client;
      band.top = state->BandTop;
      client.bottom = state->BandTop;
      FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
      FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
    }
    default: return FALSE;
  }
}

// DialogBox runs a message loop of its own and offers each message to the
// thread's message filter first. There a held key's repeats are dropped, so
// that a key held when the box opened (or held on after answering the box
// before it) answers nothing until it has been released. And there the
// access keys are matched by the rule every backend follows: the dialog
// manager matches them only by the character a key types, so under a
// Cyrillic layout Alt + the key where Y is types "н" and chooses nothing. A
// key-down's virtual key is the key's Latin letter (VK_Y), on Cyrillic
// layouts too, and a character message gives the character. As the dialog
// manager takes them: with Alt anywhere in the box, alone while one of its
// buttons has the focus, and a key-down never with Ctrl (a shortcut).
TBoxState* gOpenBox = nullptr;

std::optional<TModalResult> ChosenByKey(const TBoxState& state, const MSG& message) {
  const HWND dialog = state.Dialog;
  if (dialog == nullptr || (message.hwnd != dialog && !IsChild(dialog, message.hwnd))) return std::nullopt;
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  const bool alt = message.message == WM_SYSKEYDOWN || message.message == WM_SYSCHAR;
  if (!down && message.message != WM_CHAR && message.message != WM_SYSCHAR) return std::nullopt;
  if (down && GetKeyState(VK_CONTROL) < 0) return std::nullopt;
  const auto onButton = [&](const TMessageBoxButton& b) { return GetDlgItem(dialog, b.Result) == message.hwnd; };
  if (!alt && std::none_of(state.Box->Buttons.begin(), state.Box->Buttons.end(), onButton)) return std::nullopt;
  const WPARAM vk = message.wParam;
  const char place = down && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) ? static_cast<char>(vk) : 0;
  const char32_t typed = down ? 0 : static_cast<char32_t>(message.wParam);
  for (const TMessageBoxButton& b : state.Box->Buttons)
    if (ParseCaption(b.Caption).ChosenBy(typed, place)) return b.Result;
  return std::nullopt;
}

LRESULT CALLBACK FilterKeys(int code, WPARAM wParam, LPARAM lParam) {
  if (code == MSGF_DIALOGBOX) {
    const MSG& message = *reinterpret_cast<const MSG*>(lParam);
    if (win32::IsRepeatedKeyDown(message)) return TRUE;
    if (gOpenBox != nullptr)
      if (const std::optional<TModalResult> id = ChosenByKey(*gOpenBox, message)) {
        const HWND button = GetDlgItem(gOpenBox->Dialog, *id);
        SendMessageW(gOpenBox->Dialog, WM_COMMAND, MAKEWPARAM(*id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
      }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The filter for the loop of the box that is open.
class TKeyFilter {
 public:
  explicit TKeyFilter(TBoxState& state)
      : FHook(SetWindowsHookExW(WH_MSGFILTER, FilterKeys, nullptr, GetCurrentThreadId())) {
    gOpenBox = &state;
  }
  ~TKeyFilter() {
    if (FHook != nullptr) UnhookWindowsHookEx(FHook);
    gOpenBox = nullptr;
  }
  TKeyFilter(const TKeyFilter&) = delete;
  TKeyFilter& operator=(const TKeyFilter&) = delete;

 private:
  HHOOK FHook;
};

// The dialog's font is the system's message font, as in Windows' own boxes.
void AddFont(TDialogTemplate& dialog) {
  WORD points = 8;
  std::wstring face = L"MS Shell Dlg";
  // Points do not depend on the resolution: the dialog manager makes the
  // font at the box's own.
  const UINT dpi = win32::SystemDpi();
  if (const std::optional<NONCLIENTMETRICSW> metrics = win32::NonClientMetrics(dpi);
      metrics && metrics->lfMessageFont.lfFaceName[0] != L'\0') {
    const LONG height = metrics->lfMessageFont.lfHeight;
    if (height != 0) points = static_cast<WORD>(MulDiv(height < 0 ? -height : height, 72, static_cast<int>(dpi)));
    face = metrics->lfMessageFont.lfFaceName;
  }
  dialog.Word(points);
  dialog.Text(face);
}

}  // namespace

TModalResult DoMessageDlg(const TMessageBox& box) {
  TDialogTemplate dialog;
  dialog.DWord(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  dialog.DWord(0);
  dialog.Word(static_cast<WORD>(2 + box.Buttons.size()));
  for (int i = 0; i < 4; ++i) dialog.Word(0);
  dialog.Word(0);  // no menu
  dialog.Word(0);  // the dialog class
  dialog.Text(win32::Widen(box.Title));
  AddFont(dialog);
  dialog.Item(SS_ICON, kIconId, kStaticClass, L"");
  dialog.Item(SS_LEFT | SS_NOPREFIX, kTextId, kStaticClass, win32::Widen(box.Message));
  for (std::size_t i = 0; i < box.Buttons.size(); ++i)
    dialog.Item(WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == box.DefaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                static_cast<WORD>(box.Buttons[i].Result), kButtonClass, win32::Widen(box.Buttons[i].Caption));

  // DialogBox disables the owner while the box is open, and enables it again.
  const HWND owner = box.Owner != nullptr && box.Owner->HandleAllocated() ? box.Owner->Native()->Handle : nullptr;
  TBoxState state{&box};
  const TKeyFilter filter(state);
  const INT_PTR result =
      DialogBoxIndirectParamW(win32::Instance(), dialog.Data(), owner, BoxProc, reinterpret_cast<LPARAM>(&state));
  if (result == -1 || result == 0)
    throw std::runtime_error("cannot show a question box (error " + std::to_string(GetLastError()) + ")");
  return static_cast<TModalResult>(result);
}
