/*
 * Rebuilds the web view's context menu whenever it is about to open, reading what it needs from
 * the engine's own items before clearing them.
 */
#include "host/gtk/context_menu.h"

namespace quillmere::host::gtk {
namespace {

bool offers(WebKitContextMenu* menu, WebKitContextMenuAction action) {
  for (GList* item = webkit_context_menu_get_items(menu); item; item = item->next) {
    if (webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(item->data)) == action)
      return true;
  }
  return false;
}

gboolean keep_reader_items(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                           WebKitHitTestResult* hit, gpointer) {
  // Both tests must run before the menu is emptied, since the second looks for Copy among the
  // engine's items; a menu offering Copy keeps it even when the hit is not on a selection.
  const bool selected = webkit_hit_test_result_context_is_selection(hit) ||
                        offers(menu, WEBKIT_CONTEXT_MENU_ACTION_COPY);
  webkit_context_menu_remove_all(menu);
  if (selected) {
    webkit_context_menu_append(
        menu, webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_COPY));
  }
  webkit_context_menu_append(
      menu, webkit_context_menu_item_new_from_stock_action(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL));
  return FALSE;  // the view shows what is left
}

}  // namespace

void limit_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(keep_reader_items), nullptr);
}

}  // namespace quillmere::host::gtk
