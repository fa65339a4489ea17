#include "platform/Control.h"

#include "platform/Private.h"
#include "platform/gtk/native.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gtk {

std::string Mnemonic(std::string_view caption) { return ParseCaption(caption).Marked('_'); }

void AddToParent(TControl& control, GtkWidget* widget) {
  gtk_layout_put(GTK_LAYOUT(control.Parent()->Native()->Inner), widget, control.ScaleToScreen(control.Left()),
                 control.ScaleToScreen(control.Top()));
}

int Resolution(GdkScreen* screen) {
  const double ppi = screen != nullptr ? gdk_screen_get_resolution(screen) : -1;
  return ppi > 0 ? static_cast<int>(std::lround(ppi)) : kDescriptionPixelsPerInch;
}

TFontScale InterfaceFont(GdkScreen* screen) {
  // The interface font, in points, that window descriptions are laid out
  // for here: GTK's own default, "Sans 10". At 96 dots per inch its text
  // fits the layout (the longest line of a list just ends at its scroll
  // bar); a larger font scales the layout by its size over this one.
  constexpr int kLayoutFontPoints = 10;
  const TFontScale layout{kLayoutFontPoints * PANGO_SCALE, kLayoutFontPoints * PANGO_SCALE};
  GtkSettings* settings = screen != nullptr ? gtk_settings_get_for_screen(screen) : nullptr;
  if (settings == nullptr) return layout;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-font-name", &name, nullptr);
  PangoFontDescription* font = pango_font_description_from_string(name != nullptr ? name : "");
  g_free(name);
  double size = pango_font_description_get_size(font);
  // A size in pixels ("Sans 15px") stays that many pixels at any
  // resolution; as points it is smaller the finer the screen.
  if (pango_font_description_get_size_is_absolute(font)) size = size * 72 / Resolution(screen);
  pango_font_description_free(font);
  // No size at all ("Sans") is GTK's default size.
  if (!(size >= 1)) return layout;
  return {static_cast<int>(std::lround(std::min<double>(size, std::numeric_limits<int>::max()))), layout.LayoutSize};
}

TScreenMetrics Metrics(GdkScreen* screen) { return {Resolution(screen), InterfaceFont(screen)}; }

void NameWidgets(const TControl& control, std::initializer_list<GtkWidget*> widgets) {
  if (control.Name().empty()) return;
  for (GtkWidget* widget : widgets) gtk_widget_set_name(widget, control.Name().c_str());
}

}  // namespace gtk

// GTK's own scale (GDK_SCALE, a desktop's integer scaling) already turns our
// pixels into as many device pixels; the font resolution on top of it (Xft.dpi,
// GDK_DPI_SCALE) is what the texts grow with, so the controls grow with it.
TScreenMetrics ScreenMetrics() { return gtk::Metrics(gdk_screen_get_default()); }

void TControl::DoSetBounds() {
  GtkWidget* widget = FNative->Widget;
  if (FParent == nullptr) {
    // A top-level window: Left/Top are the frame's outer corner (the
    // default north-west gravity), Width/Height the client area.
    const int width = ScaleToScreen(FWidth);
    const int height = ScaleToScreen(FHeight);
    gtk_window_move(GTK_WINDOW(widget), ScaleToScreen(FLeft), ScaleToScreen(FTop));
    gtk_window_resize(GTK_WINDOW(widget), width > 0 ? width : 1, height > 0 ? height : 1);
    return;
  }
  // A GtkLayout gives each child its minimum size; requesting exactly the
  // stored size makes that the child's size whatever the window's, as long
  // as the child's own minimum is not larger.
  gtk_layout_move(GTK_LAYOUT(FParent->FNative->Inner), widget, ScaleToScreen(FLeft), ScaleToScreen(FTop));
  gtk_widget_set_size_request(widget, ScaleToScreen(FWidth), ScaleToScreen(FHeight));
}

// Fonts follow the screen's resolution by themselves.
void TControl::DoChangeScale() { DoSetBounds(); }

void TControl::DoSetFocus() {
  if (FParent == nullptr) {
    gtk_window_present(GTK_WINDOW(FNative->Widget));
    return;
  }
  gtk_widget_grab_focus(FNative->Inner);
}

// On the widget whose accessible object the user meets: a list's tree view,
// not the scrolled window around it.
void TControl::DoSetAccessibleName() {
  GtkWidget* widget = FParent == nullptr ? FNative->Widget : FNative->Inner;
  atk_object_set_name(gtk_widget_get_accessible(widget), FAccessibleName.c_str());
}

void TControl::DoDestroyHandle() {
  gtk_widget_destroy(FNative->Widget);
  delete FNative;
  FNative = nullptr;
}
