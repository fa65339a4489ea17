// The GTK 3 backend: what each control keeps of its widgets, and the small
// helpers the backend's files share (caption conversion, placing a child in
// its window, reporting exceptions that reach a signal handler).
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <string_view>

class TControl;

struct TNativeControl {
  // The outermost widget: the GtkWindow of a form, the GtkScrolledWindow of
  // a list, the GtkButton of a button. Destroying it destroys the rest.
  GtkWidget* Widget = nullptr;
  // Where the control's own behaviour lives: the GtkLayout that holds a
  // form's children, the GtkTreeView of a list; otherwise Widget.
  GtkWidget* Inner = nullptr;
  // A list's lines; owned by its tree view.
  GtkListStore* Store = nullptr;
};

namespace gtkbackend {

// Converts a caption with '&' before its access key into GTK's mnemonic
// form: "&Yes" -> "_Yes", "&&" -> "&", and a literal '_' -> "__".
inline std::string Mnemonic(std::string_view caption) {
  std::string out;
  out.reserve(caption.size() + 2);
  for (std::size_t i = 0; i < caption.size(); ++i) {
    const char c = caption[i];
    if (c == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') {
        out += '&';
        ++i;
      } else if (i + 1 < caption.size()) {
        out += '_';
      } else {
        out += '&';  // a trailing mark has no key to underline
      }
    } else if (c == '_') {
      out += "__";
    } else {
      out += c;
    }
  }
  return out;
}

// Puts a new child control's widget into its parent form's layout at the
// control's stored place and size.
void AddToParent(TControl& control, GtkWidget* widget);

// Gives the control's widget and its accessible object the component name,
// so that tools reading the accessibility tree can tell the controls apart.
void NameWidget(TControl& control, GtkWidget* widget);

}  // namespace gtkbackend
