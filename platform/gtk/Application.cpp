#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/gtk/native.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool displayOpen = false;
}

namespace gtkbackend {
bool DisplayOpen() { return displayOpen; }
}  // namespace gtkbackend

void TApplication::DoInitialize() {
  // No argv goes to GTK: the program takes no arguments, and GTK's own
  // (--display, --gtk-module, ...) must not change where or how it runs.
  // X11 comes first because window positions are only honoured there
  // (XWayland included); Wayland stays as the last resort.
  gdk_set_allowed_backends("x11,*");
  // Without argv GLib has no program name; it ends up in WM_CLASS.
  g_set_prgname("fibreid");
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fputs("fibreid: cannot open the display; is DISPLAY set?\n", stderr);
    std::exit(EXIT_FAILURE);
  }
  displayOpen = true;
}

void TApplication::DoRun() { gtk_main(); }

void TApplication::DoTerminate() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

void TApplication::DoShowException(const std::string& message) {
  std::fprintf(stderr, "fibreid: %s\n", message.c_str());
  std::fflush(stderr);
  if (!displayOpen) return;
  // What an exception says need not be UTF-8, and a GTK label takes nothing else.
  gchar* text = g_utf8_make_valid(message.c_str(), static_cast<gssize>(message.size()));
  TMessageBox box{"Error", text, mtError, {{"OK", mrOk}}, 0, mrOk, MainForm()};
  g_free(text);
  BeginModal();
  DoMessageDlg(box);
  EndModal();
}
