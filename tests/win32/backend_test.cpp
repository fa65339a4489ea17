// The Win32 backend's own calls, run under Wine: where the system's DLLs come
// from, what an announcement hands to UI Automation, and how a window follows
// the system's message font. Wine has no UiaRaiseNotificationEvent, so the
// announcement's calls are stand-ins here that keep what they were given;
// Wine gives a running program the fonts it started with, so the one that
// reports them is a stand-in too, which gives a test's message font.
#include "platform/Button.h"
#include "platform/Form.h"
#include "platform/win32/native.h"

#include <gtest/gtest.h>
#include <unknwn.h>

#include <array>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

struct TRaised {
  IUnknown* Provider;
  int Kind;
  int Processing;
  std::wstring Text;
  std::wstring Activity;
  bool TextsAllocated;  // both from the string allocator, as the call needs
};

struct TRecord {
  HRESULT HostResult = S_OK;
  std::vector<HWND> Asked;
  std::vector<TRaised> Raised;
  std::set<const wchar_t*> Live;  // allocated and not yet freed
};
TRecord record;

// A provider that counts its references. A COM object ends through
// Release, never through delete: its interface has no virtual destructor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
class TProvider final : public IUnknown {
 public:
  ULONG References = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++References; }
  ULONG STDMETHODCALLTYPE Release() override { return --References; }
};
#pragma GCC diagnostic pop
TProvider provider;

HRESULT WINAPI HostProvider(HWND window, IUnknown** out) {
  record.Asked.push_back(window);
  *out = nullptr;
  if (FAILED(record.HostResult)) return record.HostResult;
  provider.AddRef();
  *out = &provider;
  return S_OK;
}

HRESULT WINAPI Raise(IUnknown* from, int kind, int processing, wchar_t* text, wchar_t* activity) {
  record.Raised.push_back({from, kind, processing, text != nullptr ? text : L"(null)",
                           activity != nullptr ? activity : L"(null)",
                           record.Live.count(text) == 1 && record.Live.count(activity) == 1});
  return S_OK;
}

wchar_t* WINAPI AllocString(const wchar_t* text) {
  wchar_t* copy = _wcsdup(text);
  record.Live.insert(copy);
  return copy;
}

void WINAPI FreeString(wchar_t* text) {
  record.Live.erase(text);
  free(text);
}

// The message font's height, in pixels at 96 dots per inch, that the
// system reports; 0 leaves the system's own.
LONG messageFontHeight = 0;

BOOL WINAPI ParametersForDpi(UINT action, UINT size, void* data, UINT flags, UINT dpi) {
  static const auto system = reinterpret_cast<decltype(&::SystemParametersInfoForDpi)>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
  if (system == nullptr || !system(action, size, data, flags, dpi)) return FALSE;
  if (action == SPI_GETNONCLIENTMETRICS && messageFontHeight != 0)
    static_cast<NONCLIENTMETRICSW*>(data)->lfMessageFont.lfHeight = MulDiv(messageFontHeight, dpi, 96);
  return TRUE;
}

template <class F>
FARPROC Proc(F* call) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(call));
}

// In place before any test: the announcement looks its calls up once.
class TStandIns : public testing::Environment {
 public:
  void SetUp() override {
    win32::ReplaceSystemFunction(L"UIAutomationCore.dll", "UiaHostProviderFromHwnd", Proc(HostProvider));
    win32::ReplaceSystemFunction(L"UIAutomationCore.dll", "UiaRaiseNotificationEvent", Proc(Raise));
    win32::ReplaceSystemFunction(L"OleAut32.dll", "SysAllocString", Proc(AllocString));
    win32::ReplaceSystemFunction(L"OleAut32.dll", "SysFreeString", Proc(FreeString));
    win32::ReplaceSystemFunction(L"user32.dll", "SystemParametersInfoForDpi", Proc(ParametersForDpi));
  }
};
testing::Environment* const standIns = testing::AddGlobalTestEnvironment(new TStandIns);

const HWND kWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));

TEST(Announcement, RaisesTheLineAsAnItemAddedOfTheWindowsProvider) {
  const struct {
    const char* Text;
    const wchar_t* Sent;
  } cases[] = {
      {"1. Хлопок", L"1. \u0425\u043b\u043e\u043f\u043e\u043a"},
      {"3. Ацетатное волокно",
       L"3. \u0410\u0446\u0435\u0442\u0430\u0442\u043d\u043e\u0435 \u0432\u043e\u043b\u043e\u043a\u043d\u043e"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    record = TRecord{};
    win32::Announce(kWindow, c.Text);
    EXPECT_EQ(record.Asked, std::vector<HWND>{kWindow});
    ASSERT_EQ(record.Raised.size(), 1u);
    const TRaised& raised = record.Raised[0];
    EXPECT_EQ(raised.Provider, &provider);
    EXPECT_EQ(raised.Kind, 0) << "NotificationKind_ItemAdded";
    EXPECT_EQ(raised.Processing, 0) << "NotificationProcessing_ImportantAll";
    EXPECT_EQ(raised.Text, c.Sent);
    EXPECT_EQ(raised.Activity, L"fibreid.line");
    EXPECT_TRUE(raised.TextsAllocated);
    EXPECT_TRUE(record.Live.empty()) << "strings not freed";
    EXPECT_EQ(provider.References, 0u) << "the provider not released";
  }
}

TEST(Announcement, NothingIsRaisedForAWindowWithoutAProvider) {
  record = TRecord{};
  record.HostResult = E_FAIL;
  win32::Announce(kWindow, "2. Шерсть");
  EXPECT_EQ(record.Asked, std::vector<HWND>{kWindow});
  EXPECT_TRUE(record.Raised.empty());
  EXPECT_TRUE(record.Live.empty());
}

// A rectangle as left, top, right, bottom.
using TBox = std::array<LONG, 4>;

TBox ClientBox(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.left, r.top, r.right, r.bottom};
}

TBox BoxInParent(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom};
}

// The user picks another message font while the program runs: told of it
// by the broadcast of a change of the system's fonts, the window and its
// controls are their stored bounds scaled by the new font's height over the
// layout's (12 pixels), and a font no larger leaves them as they are stored.
TEST(MessageFont, AChangeWhileTheProgramRunsScalesTheWindowFromItsStoredBounds) {
  TForm form(nullptr);
  form.SetBounds(10, 20, 200, 100);
  auto* button = new TButton(&form);
  button->SetParent(&form);
  button->SetBounds(8, 12, 80, 40);
  form.HandleNeeded();
  const HWND window = form.Native()->Handle;
  const struct {
    LONG Height;
    TBox Client;
    TBox Button;
  } cases[] = {
      {-18, {0, 0, 300, 150}, {12, 18, 132, 78}},
      {24, {0, 0, 400, 200}, {16, 24, 176, 104}},  // a cell's height, near enough
      {-12, {0, 0, 200, 100}, {8, 12, 88, 52}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Height);
    messageFontHeight = c.Height;
    SendMessageW(window, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    EXPECT_EQ(ClientBox(window), c.Client);
    EXPECT_EQ(BoxInParent(button->Native()->Handle), c.Button);
  }
  messageFontHeight = 0;
}

std::wstring FolderOf(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::wstring file(path, length);
  return file.substr(0, file.find_last_of(L'\\'));
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH];
  return std::wstring(folder, GetSystemDirectoryW(folder, MAX_PATH));
}

// Both ways, also the one for systems that cannot be told where to look,
// which Wine is not, and what a DLL loads in turn (by its full path first,
// which has no say over that). The UIAutomationCore.dll and the oleacc.dll,
// which it imports, beside this program must not be the ones loaded.
TEST(SystemDlls, ComeFromTheSystemFolderEitherWay) {
  const struct {
    const wchar_t* Dll;
    const wchar_t* Import;  // one that nothing loaded before
  } cases[] = {{L"UIAutomationCore.dll", L"oleacc.dll"}, {L"OleAut32.dll", nullptr}, {L"user32.dll", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.Dll)));
    if (c.Import != nullptr) {
      ASSERT_EQ(GetModuleHandleW(c.Import), nullptr) << "loaded before the test";
    }
    const HMODULE byPath = win32::LoadSystemDllByFullPath(c.Dll);
    const HMODULE flagged = win32::LoadSystemDll(c.Dll);
    ASSERT_NE(flagged, nullptr);
    EXPECT_EQ(byPath, flagged);
    std::vector<HMODULE> loaded{flagged};
    if (c.Import != nullptr) loaded.push_back(GetModuleHandleW(c.Import));
    for (const HMODULE module : loaded)
      EXPECT_EQ(_wcsicmp(FolderOf(module).c_str(), SystemFolder().c_str()), 0)
          << testing::PrintToString(FolderOf(module));
  }
  EXPECT_EQ(win32::LoadSystemDll(L"no-such-library.dll"), nullptr);
  EXPECT_EQ(win32::LoadSystemDllByFullPath(L"no-such-library.dll"), nullptr);
}

TEST(SystemDlls, AFunctionIsTheSystemsOwnOrNone) {
  EXPECT_EQ(win32::SystemFunction(L"user32.dll", "GetDpiForWindow"),
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"));
  EXPECT_NE(win32::SystemFunction(L"user32.dll", "GetDpiForWindow"), nullptr);
  EXPECT_EQ(win32::SystemFunction(L"user32.dll", "NoSuchFunction"), nullptr);
  EXPECT_EQ(win32::SystemFunction(L"no-such-library.dll", "GetDpiForWindow"), nullptr);
}

// What the system loads by a bare name once the program has started: not
// the DLL beside the program, but the system's.
TEST(DefaultSearch, BareNamesFindTheSystemFolderOnly) {
  const HMODULE beside = LoadLibraryExW(L"UIAutomationCore.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(beside, nullptr) << "no UIAutomationCore.dll beside the tests";
  FreeLibrary(beside);
  win32::LoadDllsFromTheSystemFolderOnly();
  const HMODULE bare = LoadLibraryW(L"UIAutomationCore.dll");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(_wcsicmp(FolderOf(bare).c_str(), SystemFolder().c_str()), 0) << testing::PrintToString(FolderOf(bare));
}

}  // namespace
