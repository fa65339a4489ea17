#include "platform/Button.h"

#include "platform/Application.h"
#include "platform/gtk/native.h"

#include <exception>

namespace {

void OnClicked(GtkButton*, gpointer data) {
  // An exception must not unwind through GTK's C frames.
  try {
    static_cast<TButton*>(data)->Click();
  } catch (const std::exception& e) {
    Application->HandleException(e);
  }
}

}  // namespace

void TButton::DoCreateHandle() {
  GtkWidget* button = gtk_button_new();
  FNative = new TNativeControl{button, button, nullptr};
  // Never the window's default: Enter elsewhere must not press it. (While
  // it has the focus it answers Enter and Space itself, as a button does.)
  gtk_widget_set_can_default(button, FALSE);
  if (!Name().empty()) gtk_widget_set_name(button, Name().c_str());
  DoSetCaption();
  g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), this);
  gtkbackend::AddToParent(*this, button);
  DoSetBounds();
  gtk_widget_show(button);
}

void TButton::DoSetCaption() {
  GtkWidget* button = FNative->Widget;
  gtk_button_set_use_underline(GTK_BUTTON(button), TRUE);
  gtk_button_set_label(GTK_BUTTON(button), gtkbackend::Mnemonic(FCaption).c_str());
}
