// The GTK 3 backend. It defines the common classes' Do… members:
//   Application.cpp  GTK's start, main loop and standard error, and which
//                    keys are down
//   Control.cpp      placing, sizing, focusing and destroying any widget
//   Form.cpp         a GtkWindow holding a GtkLayout, its icon, close and
//                    announcements
//   Button.cpp       a GtkButton with a mnemonic
//   ListBox.cpp      a GtkTreeView over a GtkListStore in a scrolled window,
//                    a list to assistive technology
//   Dialogs.cpp      the message box, a GtkDialog built by hand
//   Resources.cpp    the resources linked into the program
// and below, what each control keeps of its widgets and the helpers the
// files share.
//
// Implemented features:
//  - Windows where the description puts them, on X11 (XWayland too), at the
//    desktop's font resolution (Xft.dpi, GDK_DPI_SCALE) and, where it is
//    larger than 10 pt, the interface font (gtk-font-name), both followed
//    while the program runs; GTK's own GDK_SCALE comes on top.
//  - A held key counts as one press: the backend sees the raw key events
//    and keeps which keys are down (TKeyState).
//  - Access keys are GTK's own mnemonics ("&Yes" becomes "_Yes"): GTK
//    matches them itself, also under a layout of another script, and
//    TCaption::ChosenBy is not asked here.
//  - Accessible names on the widget the user meets; the list is a list of
//    list items to assistive technology, not a table.
// Missing features:
//  - No call to announce a text: an announcement rides on the focused
//    widget's accessible description and is gone once the focus leaves it.
//  - Under Wayland a window goes where the compositor puts it.
//  - Without a session bus the accessibility bridge stays off, and no
//    assistive technology sees the program.
//  - Tab order rests on GTK 3's focus chain, which is deprecated.
#pragma once

#include <gtk/gtk.h>

#include <initializer_list>
#include <string>
#include <string_view>

class TControl;
struct TFontScale;
struct TScreenMetrics;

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

namespace gtk {

// A caption with '&' before its access key in GTK's mnemonic form:
// "&Yes" -> "_Yes", "&&" -> "&", and a literal '_' -> "__".
std::string Mnemonic(std::string_view caption);

// Puts a new child control's widget into its parent form's layout at the
// control's stored place; DoSetBounds gives it its size.
void AddToParent(TControl& control, GtkWidget* widget);

// The font resolution of a screen in dots per inch: GTK's, which already
// holds Xft.dpi and GDK_DPI_SCALE; 96 where none is set.
int Resolution(GdkScreen* screen);

// The desktop's interface font (GtkSettings' gtk-font-name, which a
// settings daemon's Gtk/FontName sets) against the one the layouts fit, in
// Pango's units of a point.
TFontScale InterfaceFont(GdkScreen* screen);

// Both of a screen, as the common part takes them (ScreenMetrics,
// TForm::ScreenMetricsChanged).
TScreenMetrics Metrics(GdkScreen* screen);

// Gives the control's widgets the component name, for tools that look at
// the widget tree (and the theme's style sheets). Assistive technology is
// told the control's AccessibleName instead, never this one.
void NameWidgets(const TControl& control, std::initializer_list<GtkWidget*> widgets);

// Inside a "key-press-event" handler: whether the press is no new press
// of its key but a repeat, the desktop's for a held key (or a key that was
// already down before the window we are in opened).
bool KeyRepeated();
// A "key-press-event" handler that stops a repeated press from doing
// anything in the widget it is connected to.
gboolean StopRepeatedKey(GtkWidget* widget, GdkEventKey* event, gpointer data);

}  // namespace gtk
