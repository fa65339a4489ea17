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
