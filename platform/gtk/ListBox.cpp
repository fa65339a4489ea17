#include "platform/ListBox.h"

#include "platform/gtk/native.h"

#include <gtk/gtk-a11y.h>

namespace {

// A tree view tells assistive technology it is a table of table cells, and
// a screen reader then says "table with 0 rows 1 column". This one is a
// plain list of lines: its accessible object says it is a list, and each
// row's cell that it hands out a list item, so that a screen reader says
// "list" with the number of lines and reads each line as the cursor moves
// onto it. The widget differs from a GtkTreeView only in that type.
AtkObjectClass* gTreeViewAccessibleClass = nullptr;

AtkRole ListRole(AtkObject*) { return ATK_ROLE_LIST; }

AtkObject* RefListItem(AtkObject* list, gint index) {
  AtkObject* child = gTreeViewAccessibleClass->ref_child(list, index);
  if (child != nullptr && atk_object_get_role(child) == ATK_ROLE_TABLE_CELL)
    atk_object_set_role(child, ATK_ROLE_LIST_ITEM);
  return child;
}

void ListAccessibleClassInit(gpointer klass, gpointer) {
  gTreeViewAccessibleClass = ATK_OBJECT_CLASS(g_type_class_peek_parent(klass));
  ATK_OBJECT_CLASS(klass)->get_role = ListRole;
  ATK_OBJECT_CLASS(klass)->ref_child = RefListItem;
}

void ListViewClassInit(gpointer klass, gpointer) {
  static const GType accessible = g_type_register_static_simple(
      GTK_TYPE_TREE_VIEW_ACCESSIBLE, "FibreListAccessible", sizeof(GtkTreeViewAccessibleClass), ListAccessibleClassInit,
      sizeof(GtkTreeViewAccessible), nullptr, static_cast<GTypeFlags>(0));
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), accessible);
}

GType ListViewType() {
  static const GType type =
      g_type_register_static_simple(GTK_TYPE_TREE_VIEW, "FibreListView", sizeof(GtkTreeViewClass), ListViewClassInit,
                                    sizeof(GtkTreeView), nullptr, static_cast<GTypeFlags>(0));
  return type;
}

// Enter on a list starts nothing: not even the tree view's own "select and
// activate the cursor row". The window has no default button to pass it on to.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void TListBox::DoCreateHandle() {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkWidget* view = GTK_WIDGET(g_object_new(ListViewType(), "model", store, nullptr));
  g_object_unref(store);  // the view holds it now

  GtkTreeView* tree = GTK_TREE_VIEW(view);
  gtk_tree_view_set_headers_visible(tree, FALSE);
  // Typing in a list would otherwise open a search window of its own.
  gtk_tree_view_set_enable_search(tree, FALSE);
  gtk_tree_view_set_search_column(tree, -1);
  gtk_tree_view_set_reorderable(tree, FALSE);
  gtk_tree_view_set_rubber_banding(tree, FALSE);
  gtk_tree_view_set_activate_on_single_click(tree, FALSE);
  gtk_tree_selection_set_mode(gtk_tree_view_get_selection(tree), GTK_SELECTION_SINGLE);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);

  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  if (FItemHeight > 0) gtk_cell_renderer_set_fixed_size(renderer, -1, ScaleToScreen(FItemHeight));
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", renderer, "text", 0, nullptr);
  // Fixed-height rows let the view skip measuring every row, so appending
  // thousands of lines stays cheap; that mode needs fixed-width columns.
  // A one-pixel column that expands fills the list and never asks for more
  // width than the control has, so a long line is cut off rather than
  // widening the list.
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(column, 1);
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(tree, column);
  gtk_tree_view_set_fixed_height_mode(tree, TRUE);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // Overlay scroll bars appear only while the pointer moves; a list box
  // shows a real one whenever the lines do not fit.
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroller), view);

  FNative = new TNativeControl{scroller, view, store};
  gtk::NameWidgets(*this, {scroller, view});
  gtk::AddToParent(*this, scroller);
  gtk_widget_show_all(scroller);
}

// Neither selects nor scrolls: the new line may sit below the visible part.
void TListBox::DoAddItem(int Index) {
  gtk_list_store_insert_with_values(FNative->Store, nullptr, Index, 0, (*Items)[Index].c_str(), -1);
  if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(FNative->Store), nullptr) != 1) return;
  // A tree view without a cursor row selects the first row as soon as it
  // gets the focus (Tab into it). Giving it a cursor now, and taking back
  // the selection that setting it makes, leaves the list unselected until
  // the user picks a line.
  GtkTreeView* tree = GTK_TREE_VIEW(FNative->Inner);
  GtkTreePath* first = gtk_tree_path_new_first();
  gtk_tree_view_set_cursor(tree, first, nullptr, FALSE);
  gtk_tree_path_free(first);
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tree));
}

void TListBox::DoChangeScale() {
  TControl::DoChangeScale();
  if (FItemHeight <= 0) return;
  GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(FNative->Inner), 0);
  GList* renderers = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  for (GList* r = renderers; r != nullptr; r = r->next)
    gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(r->data), -1, ScaleToScreen(FItemHeight));
  g_list_free(renderers);
  // Fixed-height rows measure the first row once; a new height needs a new look.
  gtk_tree_view_columns_autosize(GTK_TREE_VIEW(FNative->Inner));
}
