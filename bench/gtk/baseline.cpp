// The yardstick for the benchmark: the same window, list and button as the
// program's, built the plainest way GTK 3 offers, so that what it costs to
// start is what GTK itself costs. No class library, no window description,
// no icon, no key handling: just the widgets at their places, which are
// the shipped window's as the tests expect them (tests/layout.inc).
#include <gtk/gtk.h>

#include "tests/layout.h"

int main(int argc, char** argv) {
  constexpr const TShippedPlace& kWindow = ShippedPlace("Form1");
  constexpr const TShippedPlace& kList = ShippedPlace("ListBox1");
  constexpr const TShippedPlace& kButton = ShippedPlace("Button1");
  gtk_init(&argc, &argv);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Form1");
  gtk_window_move(GTK_WINDOW(window), kWindow.Left, kWindow.Top);
  gtk_window_set_default_size(GTK_WINDOW(window), kWindow.Width, kWindow.Height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);

  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", gtk_cell_renderer_text_new(), "text", 0,
                                              nullptr);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  gtk_widget_set_size_request(scroller, kList.Width, kList.Height);
  gtk_fixed_put(GTK_FIXED(fixed), scroller, kList.Left, kList.Top);

  GtkWidget* button = gtk_button_new_with_label("Распознать");
  gtk_widget_set_size_request(button, kButton.Width, kButton.Height);
  gtk_fixed_put(GTK_FIXED(fixed), button, kButton.Left, kButton.Top);

  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
