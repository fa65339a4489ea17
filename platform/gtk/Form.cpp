#include "platform/Form.h"

#include "platform/Private.h"
#include "platform/Resources.h"
#include "platform/gtk/native.h"

namespace {

// The close button, the window menu and Alt+F4 all arrive here. The common
// part decides (it refuses while a question box is open); the window itself
// is never destroyed by GTK, only by its owner when the program ends.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  RunEventHandler([form = static_cast<TForm*>(data)] { form->Close(); });
  return TRUE;
}

const char kFormKey[] = "fibreid-form";
// Set on a widget that carries an announcement until the focus leaves it.
const char kAnnouncingKey[] = "fibreid-announcing";

gboolean OnAnnouncedFocusOut(GtkWidget* widget, GdkEvent*, gpointer) {
  atk_object_set_description(gtk_widget_get_accessible(widget), "");
  g_object_set_data(G_OBJECT(widget), kAnnouncingKey, nullptr);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnAnnouncedFocusOut), nullptr);
  return FALSE;
}

// The desktop's font resolution changed while the program runs (a settings
// daemon's Xft/DPI): the window and its controls follow it, and a font sized
// in pixels is another size in points now, in the same step.
void OnResolutionChanged(GdkScreen* screen, GParamSpec*, gpointer window) {
  if (auto* form = static_cast<TForm*>(g_object_get_data(G_OBJECT(window), kFormKey)))
    form->ScreenMetricsChanged(gtk::Metrics(screen), false);
}

// The desktop's interface font changed while the program runs (a settings
// daemon's Gtk/FontName, as choosing another text size changes it): the
// texts have grown or shrunk by themselves, and the window follows them.
void OnFontChanged(GtkSettings*, GParamSpec*, gpointer window) {
  if (auto* form = static_cast<TForm*>(g_object_get_data(G_OBJECT(window), kFormKey)))
    form->ScreenMetricsChanged(gtk::Metrics(gtk_widget_get_screen(GTK_WIDGET(window))), false);
}

void SetIcon(GtkWindow* window) {
  const std::span<const std::uint8_t> png = FindResourceData("MAINICON_PNG");
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  const bool ok =
      gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr);
  if (ok) {
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) {
      gtk_window_set_icon(window, icon);
      // Question boxes have no icon of their own; they share the program's.
      gtk_window_set_default_icon(icon);
    }
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
}

}  // namespace

void TForm::DoCreateHandle() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GdkScreen* screen = gtk_widget_get_screen(window);
  // GtkLayout places children where they are told and, unlike GtkFixed,
  // asks for no size of its own, so the window can be shrunk below its
  // children's extent and simply cuts them off. It sits in no scrolled
  // window, so there are no scroll bars either.
  GtkWidget* layout = gtk_layout_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(window), layout);
  FNative = new TNativeControl{window, layout, nullptr};

  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_resizable(w, TRUE);
  gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_NORMAL);
  // A position set by the program counts as one the user chose, so that the
  // window manager keeps it instead of placing the window itself.
  GdkGeometry geometry{};
  gtk_window_set_geometry_hints(w, nullptr, &geometry, GDK_HINT_USER_POS);
  gtk::NameWidgets(*this, {window});
  SetIcon(w);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
  // Connected for as long as the window lives: GTK disconnects it when the
  // window goes.
  g_object_set_data(G_OBJECT(window), kFormKey, this);
  g_signal_connect_object(screen, "notify::resolution", G_CALLBACK(OnResolutionChanged), window,
                          static_cast<GConnectFlags>(0));
  g_signal_connect_object(gtk_settings_get_for_screen(screen), "notify::gtk-font-name", G_CALLBACK(OnFontChanged),
                          window, static_cast<GConnectFlags>(0));
}

void TForm::DoSetCaption() { gtk_window_set_title(GTK_WINDOW(FNative->Widget), FCaption.c_str()); }

bool TForm::DoShow() {
  // Tab follows TabOrder, not GTK's geometric order. GTK 3 marks the focus
  // chain deprecated (GTK 4 dropped it) but it is the one way to state it.
  GList* chain = nullptr;
  for (TControl* c : TabList())
    if (c->HandleAllocated()) chain = g_list_append(chain, c->Native()->Widget);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(FNative->Inner), chain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(chain);

  // Moving again right before mapping: the first move may have come before
  // the size was known.
  gtk_window_move(GTK_WINDOW(FNative->Widget), ScaleToScreen(Left()), ScaleToScreen(Top()));
  gtk_widget_show_all(FNative->Widget);
  return false;
}

void TForm::DoHide() { gtk_widget_hide(FNative->Widget); }

// ATK here has no call to announce a text, so the announcement rides on
// what a screen reader speaks anyway: the widget that has, or will get back,
// the window's focus carries the text as its accessible description. Orca
// says a focused widget's description after its name, and says a new
// description of the focused widget at once; so the text is heard when the
// window gets the focus back from a closed box, or right away if it has it.
// Once the focus leaves that widget the description goes, and the text is
// not said again when the user comes back to it.
void TForm::DoAnnounce(const std::string& text) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(FNative->Widget));
  if (focus == nullptr) focus = FNative->Widget;
  atk_object_set_description(gtk_widget_get_accessible(focus), text.c_str());
  if (g_object_get_data(G_OBJECT(focus), kAnnouncingKey) != nullptr) return;
  g_object_set_data(G_OBJECT(focus), kAnnouncingKey, GINT_TO_POINTER(1));
  g_signal_connect(focus, "focus-out-event", G_CALLBACK(OnAnnouncedFocusOut), nullptr);
}
