#include "platform/Dialogs.h"

#include "platform/Form.h"
#include "platform/Private.h"
#include "platform/gtk/native.h"

#include <cmath>
#include <string>

namespace {

const char* IconNameOf(TBoxIcon icon) {
  switch (icon) {
    case TBoxIcon::Warning: return "dialog-warning";
    case TBoxIcon::Error: return "dialog-error";
    case TBoxIcon::Information: return "dialog-information";
    case TBoxIcon::Question: return "dialog-question";
  }
  return "dialog-information";
}

// A question mark in a blue disc, for an icon theme that has no question
// icon at all (themes other than Adwaita, a stripped-down system).
GtkWidget* DrawnQuestionIcon(int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  cairo_arc(cr, size / 2.0, size / 2.0, size / 2.0 - 1, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 0.20, 0.40, 0.75);
  cairo_fill(cr);
  cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, size * 0.7);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, "?", &ext);
  cairo_move_to(cr, (size - ext.width) / 2 - ext.x_bearing, (size - ext.height) / 2 - ext.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, "?");
  cairo_destroy(cr);
  GtkWidget* image = gtk_image_new_from_surface(surface);
  cairo_surface_destroy(surface);
  return image;
}

// A themed icon at this many pixels, which the theme draws from its
// scalable image or the nearest of its sizes.
GtkWidget* SizedIcon(const char* name, int size) {
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_image_set_pixel_size(GTK_IMAGE(image), size);
  return image;
}

GtkWidget* BoxIcon(TBoxIcon icon, int size) {
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  const std::string name = IconNameOf(icon);
  // Adwaita keeps the full-colour icons among its legacy ones and may drop
  // them one day; the symbolic one still reads as the same sign.
  for (const std::string& candidate : {name, name + "-symbolic"})
    if (gtk_icon_theme_has_icon(theme, candidate.c_str())) return SizedIcon(candidate.c_str(), size);
  if (icon == TBoxIcon::Question) return DrawnQuestionIcon(size);
  return SizedIcon("image-missing", size);
}

}  // namespace

// Built by hand rather than as a GtkMessageDialog, which names itself after
// its kind ("Question") instead of its title and hides its icon.
TModalResult DoMessageDlg(const TMessageBox& box) {
  GtkWidget* dialog = gtk_dialog_new();
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_window_set_title(window, box.Title.c_str());
  AtkObject* accessible = gtk_widget_get_accessible(dialog);
  atk_object_set_name(accessible, box.Title.c_str());
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_modal(window, TRUE);
  if (box.Owner != nullptr && box.Owner->HandleAllocated()) {
    gtk_window_set_transient_for(window, GTK_WINDOW(box.Owner->Native()->Widget));
    gtk_window_set_destroy_with_parent(window, TRUE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }

  // The texts grow with the screen's font resolution and the interface
  // font by themselves; the spacing and the icon are pixels and grow with
  // them here, as the owner's controls do.
  const TScreenMetrics screen =
      box.Owner != nullptr ? TScreenMetrics{box.Owner->PixelsPerInch(), box.Owner->FontScale()} : ScreenMetrics();
  const auto scaled = [screen](int pixels) { return ScaleToScreen(pixels, screen.PixelsPerInch, screen.Font); };
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, scaled(12));
  gtk_container_set_border_width(GTK_CONTAINER(row), static_cast<guint>(scaled(12)));
  GtkWidget* icon = BoxIcon(box.Icon, scaled(48));
  gtk_widget_set_valign(icon, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
  GtkWidget* label = gtk_label_new(box.Message.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
  gtk_box_pack_start(GTK_BOX(row), label, TRUE, TRUE, 0);
  // The message is the box's description, and the label the one that
  // describes it: a screen reader says it with the title when the box
  // opens. A label tied to nothing is read only by guesswork (Orca takes a
  // dialog's loose labels of three words or more, once more after the
  // description), so a short question would go unsaid and a long one be
  // said twice.
  atk_object_set_description(accessible, box.Message.c_str());
  atk_object_add_relationship(accessible, ATK_RELATION_DESCRIBED_BY, gtk_widget_get_accessible(label));
  atk_object_add_relationship(gtk_widget_get_accessible(label), ATK_RELATION_DESCRIPTION_FOR, accessible);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), row, TRUE, TRUE, 0);
  gtk_widget_show_all(row);

  // Response ids are indexes into box.Buttons; anything else (Escape, the
  // close button, the owner going away) is a dismissal.
  GtkWidget* defaultButton = nullptr;
  for (std::size_t i = 0; i < box.Buttons.size(); ++i) {
    GtkWidget* button =
        gtk_dialog_add_button(GTK_DIALOG(dialog), gtk::Mnemonic(box.Buttons[i].Caption).c_str(), static_cast<gint>(i));
    if (i == box.DefaultButton) defaultButton = button;
    // The button row's least button size (85 x 27) is pixels as well.
    gtk_widget_set_size_request(button, scaled(85), scaled(27));
  }
  // So are the row's spacing and border. GtkDialog sets them from its style
  // properties whenever its style is looked up (when it is realized, when
  // the theme changes), over whatever was set on the row: they are scaled
  // in the dialog's own style, from the theme's values. At 96 dots per inch
  // this changes nothing.
  gint spacing = 0;
  gint border = 0;
  gtk_widget_style_get(dialog, "button-spacing", &spacing, "action-area-border", &border, nullptr);
  const std::string rule = "dialog { -GtkDialog-button-spacing: " + std::to_string(scaled(spacing)) +
                           "; -GtkDialog-action-area-border: " + std::to_string(scaled(border)) + "; }";
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(dialog), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  if (defaultButton != nullptr) {
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), static_cast<gint>(box.DefaultButton));
    gtk_widget_grab_focus(defaultButton);
  }

  // The box sees every key first (before its buttons, access keys and
  // default): a key held when it opened, or held on after answering the
  // box before it, answers nothing here until it has come up.
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(gtk::StopRepeatedKey), nullptr);

  // A question box can be moved and closed, nothing more. Window managers
  // that follow the Motif hints drop the other frame buttons; openbox keeps
  // drawing them but no longer offers to resize or maximise the box.
  gtk_widget_realize(dialog);
  GdkWindow* frame = gtk_widget_get_window(dialog);
  gdk_window_set_functions(frame, static_cast<GdkWMFunction>(GDK_FUNC_MOVE | GDK_FUNC_CLOSE));
  gdk_window_set_decorations(frame, static_cast<GdkWMDecoration>(GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU));

  // Our own reference keeps the object valid even if the owner destroyed
  // the box with itself meanwhile; destroying it twice is harmless.
  g_object_ref(dialog);
  const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  if (response >= 0 && static_cast<std::size_t>(response) < box.Buttons.size())
    return box.Buttons[static_cast<std::size_t>(response)].Result;
  return box.CancelResult;
}
