// The end-to-end tests' eyes under Wine: a console program that runs beside
// fibreid.exe in the same prefix and reads its windows from outside, through
// the Win32 calls any other program could make. It never clicks or types;
// the tests do that through X, as a person would.
//
//   driver state [TITLE]   prints one JSON object and exits
//   driver serve [TITLE]   answers lines on stdin, one JSON line each, until
//                          "quit" or end of input:
//     state                the windows, as `driver state` prints them
//     watch PID            holds on to that process: one the tests did not
//                          start themselves (the shell did, from a shortcut)
//     exit                 whether the watched process runs, and its code
//     kill                 ends the watched process, for cleaning up
//     modules              the files of the DLLs loaded in the main window's
//                          process, as the system's loader names them
//     dpi N OLD            tells the main window, shown at OLD dots per inch,
//                          that it is now on a monitor of N, as Windows does
//                          when the window is moved onto one; answers with
//                          the rectangle it suggested
//     font N               makes the system's message font N pixels high
//                          at 96 dots per inch, as a user's choice of text
//                          size does, and tells every window so; answers
//                          with the height it had before
//
// Wine starts a process in a few hundred milliseconds, so the tests keep one
// "serve" process for a whole run instead of starting one per look.

#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The program's windows live in another process. Messages to them go through
// the server and wait for that thread; a hung program must fail the test,
// not stall it.
constexpr UINT kSendTimeoutMs = 2000;

std::string Utf8(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring Wide(const char* s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n - 1 : 0), L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, w.data(), n);
  return w;
}

// A tiny JSON writer: the tests only need objects, arrays, strings, numbers
// and booleans, and the strings must stay exact UTF-8 (Cyrillic lines).
class Json {
 public:
  Json& Begin() { return Open('{'); }
  Json& End() { return Close('}'); }
  Json& BeginArray() { return Open('['); }
  Json& EndArray() { return Close(']'); }
  Json& Key(const char* k) {
    Comma();
    Quote(k);
    out_ += ':';
    fresh_ = true;
    return *this;
  }
  Json& Str(const std::string& s) {
    Comma();
    Quote(s);
    return *this;
  }
  Json& Str(const std::wstring& w) { return Str(Utf8(w)); }
  Json& Int(long long v) {
    Comma();
    out_ += std::to_string(v);
    return *this;
  }
  Json& Bool(bool v) {
    Comma();
    out_ += v ? "true" : "false";
    return *this;
  }
  Json& Null() {
    Comma();
    out_ += "null";
    return *this;
  }
  Json& Rect(const RECT& r) {
    return Begin()
        .Key("x")
        .Int(r.left)
        .Key("y")
        .Int(r.top)
        .Key("w")
        .Int(r.right - r.left)
        .Key("h")
        .Int(r.bottom - r.top)
        .End();
  }
  const std::string& Text() const { return out_; }

 private:
  Json& Open(char c) {
    Comma();
    out_ += c;
    fresh_ = true;
    return *this;
  }
  Json& Close(char c) {
    out_ += c;
    fresh_ = false;
    return *this;
  }
  void Comma() {
    if (!fresh_) out_ += ',';
    fresh_ = false;
  }
  void Quote(const std::string& s) {
    out_ += '"';
    for (unsigned char c : s) {
      if (c == '"' || c == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(c);
      } else if (c < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", c);
        out_ += buf;
      } else {
        out_ += static_cast<char>(c);
      }
    }
    out_ += '"';
  }
  std::string out_;
  bool fresh_ = true;
};

bool Send(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG | SMTO_BLOCK, kSendTimeoutMs, &r)) return false;
  if (result) *result = static_cast<LRESULT>(r);
  return true;
}

// WM_GETTEXT rather than GetWindowTextW: for a window of another process the
// latter returns only what the system keeps, which for controls may be stale.
std::wstring TextOf(HWND w) {
  LRESULT len = 0;
  if (!Send(w, WM_GETTEXTLENGTH, 0, 0, &len) || len <= 0) return {};
  std::wstring s(static_cast<size_t>(len) + 1, L'\0');
  LRESULT got = 0;
  Send(w, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()), &got);
  s.resize(static_cast<size_t>(got > 0 ? got : 0));
  return s;
}

std::wstring ClassOf(HWND w) {
  wchar_t buf[256] = {};
  GetClassNameW(w, buf, 256);
  return buf;
}

// A rect in the coordinates of `parent`'s client area.
RECT RelativeTo(HWND w, HWND parent) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT ClientOnScreen(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  MapWindowPoints(w, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

RECT WindowRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

void Styles(Json& j, HWND w) {
  LONG style = GetWindowLongW(w, GWL_STYLE);
  LONG ex = GetWindowLongW(w, GWL_EXSTYLE);
  j.Key("style").Int(static_cast<unsigned long>(style)).Key("exstyle").Int(static_cast<unsigned long>(ex));
  j.Key("visible").Bool(IsWindowVisible(w)).Key("enabled").Bool(IsWindowEnabled(w));
  j.Key("vscroll").Bool(style & WS_VSCROLL).Key("hscroll").Bool(style & WS_HSCROLL);
}

// Whether a window's own scroll bar shows. The list box shows and hides its
// bar with ShowScrollBar, which sets and clears WS_VSCROLL; GetScrollBarInfo
// says the same where Wine answers it across processes.
void ScrollBar(Json& j, const char* key, HWND w, LONG object) {
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof sbi;
  j.Key(key);
  if (GetScrollBarInfo(w, object, &sbi))
    j.Bool(!(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE));
  else
    j.Null();
}

void ListLines(Json& j, HWND list) {
  LRESULT count = 0;
  Send(list, LB_GETCOUNT, 0, 0, &count);
  j.Key("count").Int(count).Key("lines").BeginArray();
  for (LRESULT i = 0; i < count; ++i) {
    LRESULT len = 0;
    if (!Send(list, LB_GETTEXTLEN, i, 0, &len) || len < 0) {
      j.Null();
      continue;
    }
    std::wstring s(static_cast<size_t>(len) + 1, L'\0');
    LRESULT got = 0;
    Send(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()), &got);
    s.resize(static_cast<size_t>(got > 0 ? got : 0));
    j.Str(s);
  }
  j.EndArray();
  LRESULT sel = LB_ERR, top = 0, item_height = 0;
  Send(list, LB_GETCURSEL, 0, 0, &sel);
  Send(list, LB_GETTOPINDEX, 0, 0, &top);
  Send(list, LB_GETITEMHEIGHT, 0, 0, &item_height);
  j.Key("cursel").Int(sel).Key("topindex").Int(top).Key("itemheight").Int(item_height);
  ScrollBar(j, "vscroll_bar", list, OBJID_VSCROLL);
  ScrollBar(j, "hscroll_bar", list, OBJID_HSCROLL);
}

void Control(Json& j, HWND w, HWND parent) {
  std::wstring cls = ClassOf(w);
  j.Begin().Key("hwnd").Int(reinterpret_cast<intptr_t>(w)).Key("class").Str(cls);
  j.Key("id").Int(GetDlgCtrlID(w)).Key("rect").Rect(RelativeTo(w, parent)).Key("screen").Rect(WindowRect(w));
  j.Key("client").Rect(ClientOnScreen(w)).Key("text").Str(TextOf(w));
  Styles(j, w);
  if (_wcsicmp(cls.c_str(), L"ListBox") == 0) ListLines(j, w);
  if (_wcsicmp(cls.c_str(), L"Static") == 0) {
    LRESULT icon = 0;
    Send(w, STM_GETICON, 0, 0, &icon);
    j.Key("icon").Bool(icon != 0);
  }
  if (_wcsicmp(cls.c_str(), L"Button") == 0) {
    LRESULT dlgcode = 0;
    Send(w, WM_GETDLGCODE, 0, 0, &dlgcode);
    j.Key("dlgcode").Int(dlgcode);
  }
  j.End();
}

std::vector<HWND> DirectChildren(HWND parent) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

void Window(Json& j, HWND w) {
  j.Key("hwnd").Int(reinterpret_cast<intptr_t>(w)).Key("class").Str(ClassOf(w)).Key("title").Str(TextOf(w));
  j.Key("outer").Rect(WindowRect(w)).Key("client").Rect(ClientOnScreen(w));
  Styles(j, w);
  ScrollBar(j, "vscroll_bar", w, OBJID_VSCROLL);
  ScrollBar(j, "hscroll_bar", w, OBJID_HSCROLL);
  HMENU sys = GetSystemMenu(w, FALSE);
  j.Key("close_enabled");
  if (sys)
    j.Bool(!(GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)));
  else
    j.Null();
  j.Key("owner").Int(reinterpret_cast<intptr_t>(GetWindow(w, GW_OWNER)));
  j.Key("children").BeginArray();
  for (HWND c : DirectChildren(w)) Control(j, c, w);
  j.EndArray();
}

struct Top {
  HWND hwnd;
  DWORD thread;
};

// Every top-level window on the desktop, of every process, in z-order.
std::vector<HWND> AllTopLevels() { return DirectChildren(GetDesktopWindow()); }

std::vector<Top> TopLevels(DWORD pid) {
  std::vector<Top> out;
  for (HWND w : AllTopLevels()) {
    DWORD p = 0;
    DWORD t = GetWindowThreadProcessId(w, &p);
    if (p == pid) out.push_back({w, t});
  }
  return out;
}

// The program's main window: the top-level window with this title that is
// not a dialog. Several would mean a program left over from an earlier case.
int FindMain(const std::wstring& title, HWND* found) {
  std::vector<HWND> out;
  for (HWND w : AllTopLevels()) {
    wchar_t buf[256] = {};
    GetWindowTextW(w, buf, 256);
    if (title == buf && ClassOf(w) != L"#32770") out.push_back(w);
  }
  *found = out.empty() ? nullptr : out.front();
  return static_cast<int>(out.size());
}

void Focus(Json& j, DWORD thread) {
  GUITHREADINFO gti{};
  gti.cbSize = sizeof gti;
  j.Key("focus");
  if (!GetGUIThreadInfo(thread, &gti)) {
    j.Null();
    return;
  }
  j.Begin().Key("hwnd").Int(reinterpret_cast<intptr_t>(gti.hwndFocus));
  j.Key("active").Int(reinterpret_cast<intptr_t>(gti.hwndActive));
  if (gti.hwndFocus) {
    j.Key("class").Str(ClassOf(gti.hwndFocus)).Key("id").Int(GetDlgCtrlID(gti.hwndFocus));
    j.Key("text").Str(TextOf(gti.hwndFocus));
    j.Key("top").Int(reinterpret_cast<intptr_t>(GetAncestor(gti.hwndFocus, GA_ROOT)));
  }
  j.End();
}

// A question box: a dialog of the program's thread. DM_GETDEFID answers
// DC_HASDEFID in the high word when the box has a default button.
void Box(Json& j, HWND box) {
  j.Begin();
  Window(j, box);
  LRESULT def = 0;
  Send(box, DM_GETDEFID, 0, 0, &def);
  j.Key("defid");
  if (HIWORD(def) == DC_HASDEFID)
    j.Int(LOWORD(def));
  else
    j.Null();
  j.End();
}

// The line height of the system's message font, which a list box with that
// font and no item height of its own takes for its lines; at a resolution of
// the caller's choice, or the system's.
int MessageFontHeight(UINT dpi = 0) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (dpi != 0) {
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, dpi)) return 0;
  } else if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
    return 0;
  }
  HFONT font = CreateFontIndirectW(&ncm.lfMessageFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return tm.tmHeight;
}

std::string State(const std::wstring& title) {
  static const int message_font_height = MessageFontHeight();
  Json j;
  j.Begin().Key("message_font_height").Int(message_font_height);
  HWND main = nullptr;
  int mains = FindMain(title, &main);
  j.Key("mains").Int(mains);
  if (!main) {
    j.Key("main").Null().End();
    return j.Text();
  }
  DWORD pid = 0;
  DWORD thread = GetWindowThreadProcessId(main, &pid);
  j.Key("pid").Int(pid).Key("main").Begin();
  Window(j, main);
  j.End();
  Focus(j, thread);
  int visible = 0;
  j.Key("boxes").BeginArray();
  for (const Top& t : TopLevels(pid)) {
    if (!IsWindowVisible(t.hwnd)) continue;
    ++visible;
    if (t.hwnd != main && ClassOf(t.hwnd) == L"#32770") Box(j, t.hwnd);
  }
  j.EndArray();
  j.Key("windows").Int(visible);
  j.End();
  return j.Text();
}

// The process being watched. Its handle keeps the exit code readable after
// the process has ended and its id has gone.
HANDLE watched = nullptr;

std::string Watch(DWORD pid) {
  if (watched) CloseHandle(watched);
  watched = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, pid);
  Json j;
  j.Begin().Key("watching").Bool(watched != nullptr).End();
  return j.Text();
}

std::string ExitOfWatched() {
  Json j;
  j.Begin();
  DWORD code = 0;
  if (!watched || !GetExitCodeProcess(watched, &code)) {
    j.Key("error").Str(std::string("no watched process")).End();
    return j.Text();
  }
  // STILL_ACTIVE is also a code a process may end with: the wait tells.
  bool running = WaitForSingleObject(watched, 0) == WAIT_TIMEOUT;
  j.Key("running").Bool(running).Key("code").Int(code).End();
  return j.Text();
}

std::string KillWatched() {
  Json j;
  j.Begin().Key("killed").Bool(watched && TerminateProcess(watched, 1)).End();
  return j.Text();
}

std::string Modules(const std::wstring& title) {
  HWND main = nullptr;
  FindMain(title, &main);
  if (!main) return "{\"error\":\"no main window\"}";
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
  if (snapshot == INVALID_HANDLE_VALUE) return "{\"error\":\"cannot list the program's modules\"}";
  Json j;
  j.Begin().Key("modules").BeginArray();
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module))
    j.Str(std::wstring(module.szExePath));
  CloseHandle(snapshot);
  j.EndArray().End();
  return j.Text();
}

// WM_DPICHANGED carries a pointer to the suggested rectangle, which Wine
// passes to another process as it is: the rectangle is written into the
// program's own memory first. Windows suggests the window's rectangle with
// its top-left corner kept and its size scaled by the new resolution over
// the old.
// (Wine's monitors all have the system's resolution, so the window's old one
// comes from the caller.)
std::string DpiChanged(const std::wstring& title, UINT dpi, UINT old) {
  HWND main = nullptr;
  FindMain(title, &main);
  if (!main) return "{\"error\":\"no main window\"}";
  if (dpi == 0 || old == 0) return "{\"error\":\"usage: dpi NEW OLD\"}";
  RECT r = WindowRect(main);
  r.right = r.left + MulDiv(r.right - r.left, static_cast<int>(dpi), static_cast<int>(old));
  r.bottom = r.top + MulDiv(r.bottom - r.top, static_cast<int>(dpi), static_cast<int>(old));
  DWORD pid = 0;
  GetWindowThreadProcessId(main, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return "{\"error\":\"cannot open the program's process\"}";
  void* remote = VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  bool sent = false;
  if (remote && WriteProcessMemory(process, remote, &r, sizeof r, nullptr))
    sent = Send(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote), nullptr);
  if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  if (!sent) return "{\"error\":\"WM_DPICHANGED was not answered\"}";
  Json j;
  j.Begin().Key("suggested").Rect(r).Key("message_font_height").Int(MessageFontHeight(dpi)).End();
  return j.Text();
}

// Kept in the prefix's registry and announced to every top-level window
// with WM_SETTINGCHANGE, as the system's settings do it.
std::string SetMessageFont(LONG pixels) {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (pixels <= 0 || !SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, 96))
    return "{\"error\":\"usage: font PIXELS\"}";
  const LONG before = ncm.lfMessageFont.lfHeight;
  // What SPI_SETNONCLIENTMETRICS takes is at the system's resolution.
  ncm.lfMessageFont.lfHeight = -MulDiv(static_cast<int>(pixels), static_cast<int>(GetDpiForSystem()), 96);
  if (!SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof ncm, &ncm, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
    return "{\"error\":\"SPI_SETNONCLIENTMETRICS failed\"}";
  Json j;
  j.Begin().Key("before").Int(before < 0 ? -before : before).End();
  return j.Text();
}

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // Binary: the tests read UTF-8 lines and want no CR added.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  if (argc < 2) {
    std::fprintf(stderr, "usage: driver state|serve [TITLE]\n");
    return 2;
  }
  std::wstring title = argc > 2 ? Wide(argv[2]) : L"Form1";
  if (std::strcmp(argv[1], "state") == 0) {
    Print(State(title));
    return 0;
  }
  if (std::strcmp(argv[1], "serve") == 0) {
    Print("{\"ready\":true}");
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
      line[std::strcspn(line, "\r\n")] = '\0';
      if (std::strcmp(line, "quit") == 0) break;
      if (std::strcmp(line, "state") == 0)
        Print(State(title));
      else if (std::strncmp(line, "watch ", 6) == 0)
        Print(Watch(std::strtoul(line + 6, nullptr, 10)));
      else if (std::strcmp(line, "exit") == 0)
        Print(ExitOfWatched());
      else if (std::strcmp(line, "kill") == 0)
        Print(KillWatched());
      else if (std::strcmp(line, "modules") == 0)
        Print(Modules(title));
      else if (std::strncmp(line, "dpi ", 4) == 0) {
        char* rest = nullptr;
        const auto dpi = static_cast<UINT>(std::strtoul(line + 4, &rest, 10));
        Print(DpiChanged(title, dpi, static_cast<UINT>(std::strtoul(rest, nullptr, 10))));
      } else if (std::strncmp(line, "font ", 5) == 0)
        Print(SetMessageFont(std::strtol(line + 5, nullptr, 10)));
      else
        Print("{\"error\":\"unknown command\"}");
    }
    return 0;
  }
  std::fprintf(stderr, "driver: unknown command %s\n", argv[1]);
  return 2;
}
