#include "platform/Control.h"

#include "platform/gtk/native.h"

namespace gtkbackend {

void AddToParent(TControl& control, GtkWidget* widget) {
  gtk_layout_put(GTK_LAYOUT(control.Parent()->Native()->Inner), widget, control.Left(), control.Top());
}

void NameWidget(TControl& control, GtkWidget* widget) {
  if (control.Name().empty()) return;
  gtk_widget_set_name(widget, control.Name().c_str());
  atk_object_set_name(gtk_widget_get_accessible(widget), control.Name().c_str());
}

}  // namespace gtkbackend

void TControl::DoSetBounds() {
  GtkWidget* widget = FNative->Widget;
  if (FParent == nullptr) {
    // A top-level window: Left/Top are the frame's outer corner (the
    // default north-west gravity), Width/Height the client area.
    gtk_window_move(GTK_WINDOW(widget), FLeft, FTop);
    gtk_window_resize(GTK_WINDOW(widget), FWidth > 0 ? FWidth : 1, FHeight > 0 ? FHeight : 1);
    return;
  }
  // A GtkLayout gives each child its minimum size; requesting exactly the
  // stored size makes that the child's size whatever the window's.
  gtk_layout_move(GTK_LAYOUT(FParent->FNative->Inner), widget, FLeft, FTop);
  gtk_widget_set_size_request(widget, FWidth, FHeight);
}

void TControl::DoSetFocus() {
  if (FParent == nullptr) {
    gtk_window_present(GTK_WINDOW(FNative->Widget));
    return;
  }
  gtk_widget_grab_focus(FNative->Inner);
}

void TControl::DoDestroyHandle() {
  gtk_widget_destroy(FNative->Widget);
  delete FNative;
  FNative = nullptr;
}
