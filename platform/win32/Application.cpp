#include "platform/Application.h"

#include "platform/win32/native.h"

#include <commctrl.h>

#include <cstdlib>
#include <exception>
#include <string>

void TApplication::DoInitialize() {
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
    const HWND root = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (root != nullptr && win32::ControlOf(root) != nullptr && IsDialogMessageW(root, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void TApplication::DoTerminate() { PostQuitMessage(0); }

void TApplication::DoShowException(const std::string& message) {
  // Also on standard error, for whoever started the program from a console.
  const std::string line = message + "\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE)
    WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);

  wchar_t path[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring title = path;
  title.erase(0, title.find_last_of(L"\\/") + 1);
  if (const auto dot = title.rfind(L'.'); dot != std::wstring::npos) title.erase(dot);

  const HWND owner = FMainForm != nullptr && FMainForm->HandleAllocated() ? FMainForm->Native()->Handle : nullptr;
  MessageBoxW(owner, win32::Widen(message).c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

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
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  if (error != nullptr && error != INVALID_HANDLE_VALUE)
    WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  std::abort();
}
}  // namespace __gnu_cxx
