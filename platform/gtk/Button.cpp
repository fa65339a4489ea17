#include "platform/Button.h"

#include "platform/Private.h"
#include "platform/gtk/native.h"

namespace {

void OnClicked(GtkButton*, gpointer data) {
  RunEventHandler([button = static_cast<TButton*>(data)] { button->Click(); });
}

}  // namespace

void TButton::DoCreateHandle() {
  GtkWidget* button = gtk_button_new();
  FNative = new TNativeControl{button, button, nullptr};
  // Never the window's default: Enter elsewhere must not press it. (While
  // it has the focus it answers Enter and Space itself, as a button does.)
  gtk_widget_set_can_default(button, FALSE);
  gtk::NameWidgets(*this, {button});
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), this);
  // A held Return or Space clicks once: the repeats would click again as
  // soon as the dialogue the click ran is over.
  g_signal_connect(button, "key-press-event", G_CALLBACK(gtk::StopRepeatedKey), nullptr);
  gtk::AddToParent(*this, button);
  gtk_widget_show(button);
}

void TButton::DoSetCaption() {
  GtkWidget* button = FNative->Widget;
  gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
  gtk_button_set_label(GTK_BUTTON(button), gtk::Mnemonic(FCaption).c_str());
  // A label asks for its whole text as its minimum width, and the layout
  // gives a child at least that: a caption wider than the button would
  // widen it. An ellipsized label asks for almost nothing, so the button
  // keeps its own size and shortens a caption that does not fit.
  if (GtkWidget* label = gtk_bin_get_child(GTK_BIN(button)); label != nullptr && GTK_IS_LABEL(label))
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
}
