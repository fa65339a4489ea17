#include "platform/Application.h"

#include "platform/win32/native.h"

#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace {

// Whether the system knows LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows 8, or 7 and
// Vista with update KB2533623). Those that do have AddDllDirectory, which is
// how it is told; elsewhere the flag makes LoadLibraryExW fail. kernel32 is
// in every process, so nothing is loaded to find out.
bool SystemKnowsTheSearchFlags() {
  static const bool knows = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr;
  return knows;
}

struct TStandIn {
  std::wstring Dll;
  std::string Name;
  FARPROC Call;
};

std::vector<TStandIn>& StandIns() {
  static std::vector<TStandIn> standIns;
  return standIns;
}

}  // namespace

void win32::LoadDllsFromTheSystemFolderOnly() {
  // Not the program's folder, nor the current one, nor PATH: whatever
  // loads a DLL by its bare name later on, the system's own DLLs included,
  // finds it in the system folder or not at all.
  if (const auto setDefault = SystemFunction<BOOL(WINAPI*)(DWORD)>(L"kernel32.dll", "SetDefaultDllDirectories"))
    setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE win32::LoadSystemDll(const wchar_t* dll) {
  // The flag also keeps what the DLL loads in turn to the system folder.
  if (SystemKnowsTheSearchFlags()) return LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return LoadSystemDllByFullPath(dll);
}

HMODULE win32::LoadSystemDllByFullPath(const wchar_t* dll) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + dll;
  // With a full path, the altered search order looks for the DLL's own
  // DLLs in its folder, where the program's folder would come first.
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC win32::SystemFunction(const wchar_t* dll, const char* name) {
  for (const TStandIn& standIn : StandIns())
    if (_wcsicmp(standIn.Dll.c_str(), dll) == 0 && standIn.Name == name) return standIn.Call;
  // Each lookup counts one more use of the DLL, which is never freed: its
  // functions are kept for as long as the program runs.
  const HMODULE module = LoadSystemDll(dll);
  return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

void win32::ReplaceSystemFunction(const wchar_t* dll, const char* name, FARPROC standIn) {
  StandIns().push_back({dll, name, standIn});
}

void TApplication::DoInitialize() {
  win32::LoadDllsFromTheSystemFolderOnly();
  // Registers the common controls' classes; with the manifest's dependency
  // on version 6 they are the themed ones.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
}

void TApplication::DoRun() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // The dialog manager gives our forms Tab, Shift+Tab and access keys; it
    // turns Enter and Escape into IDOK and IDCANCEL, which a form ignores.
    // A held key's repeats bypass it: it would make each repeated Enter
    // another click of the focused button. The control still gets them, so
    // a held arrow key still moves through the list.
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && win32::ControlOf(root) != nullptr && !win32::IsRepeatedKeyDown(message) &&
        IsDialogMessageW(root, &message))
      continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::DoTerminate() { PostQuitMessage(0); }

void win32::WriteStandardError(std::string_view text) {
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE)
    WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void TApplication::DoWriteStandardError(const std::string& text) { win32::WriteStandardError(text); }

// What std::terminate does by default in GCC's run time: it names the type of
// the exception, demangled. The demangler and the printf it brings are more
// than half of this executable, so ours says what it can without them: the
// message of a standard exception, on standard error, then abort.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::string line = "terminate called";
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      line += std::string(" after an exception: ") + e.what();
    } catch (...) {
      line += " after an exception";
    }
  }
  line += "\n";
  win32::WriteStandardError(line);
  std::abort();
}
}  // namespace __gnu_cxx
