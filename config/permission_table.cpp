// What the page is granted: the default sets of the host's core areas (paths,
// events, windows, webviews, application information, images, resource
// handles, menus, tray) and of the dialog, file-system, URL opener, shell and
// settings store services, for window "main" on the application's own origin.
// The page's own six commands never pass here. Nothing is denied.
#include "config/build_app_context.h"

namespace quillmere::config {
namespace {

// Shared by every row below, so a change to this constant changes the context of the whole table
// at once. A key that needs another context has to name it in its own row.
constexpr auto kLocal = host::ExecutionContext::kLocal;
// Has to stay equal to the window label that build_app_context sets, "main". Renaming the window
// there alone would leave every row naming a label that the configured window no longer has.
constexpr std::string_view kMain = "main";
// A default-constructed view: its length is zero and its data() is null. Code that reads a column
// therefore tests empty() and must not treat data() as a C string.
constexpr std::string_view kNone;

// The columns of one key: execution context, window pattern, webview pattern
// and scope reference (kNone: none).
struct PermissionRow {
  // Views suffice here because the rows are built from string literals, which live as long as the
  // program. This also lets the whole table be a constant that allocates nothing; the owning
  // strings are made in permission_authority. The text has the form "plugin:area|command" and
  // becomes the lookup key unchanged, so a misspelt key compiles and simply grants a different
  // name.
  std::string_view key;
  host::ExecutionContext context;
  // Holds a single pattern, not a list. To grant a key to two windows, give it a second row:
  // permission_authority gathers rows with the same key under that key.
  std::string_view window_pattern;
  std::string_view webview_pattern;
  // Empty in every row at present, so the entries built from them carry no scope of their own. The
  // address patterns for the opener are set for the whole area in permission_authority instead.
  std::string_view scope;
};

// One row per key, ordered by key. "plugin:fs|meta" and
// "plugin:fs|meta_recursive" name no command of the file-system service.
constexpr PermissionRow kRows[] = {
    {"plugin:app|bundle_type", kLocal, kMain, kNone, kNone},
    {"plugin:app|host_version", kLocal, kMain, kNone, kNone},
    {"plugin:app|identifier", kLocal, kMain, kNone, kNone},
    {"plugin:app|name", kLocal, kMain, kNone, kNone},
    {"plugin:app|register_listener", kLocal, kMain, kNone, kNone},
    {"plugin:app|remove_listener", kLocal, kMain, kNone, kNone},
    {"plugin:app|version", kLocal, kMain, kNone, kNone},
    {"plugin:dialog|message", kLocal, kMain, kNone, kNone},
    {"plugin:dialog|open", kLocal, kMain, kNone, kNone},
    {"plugin:dialog|save", kLocal, kMain, kNone, kNone},
    {"plugin:event|emit", kLocal, kMain, kNone, kNone},
    {"plugin:event|emit_to", kLocal, kMain, kNone, kNone},
    {"plugin:event|listen", kLocal, kMain, kNone, kNone},
    {"plugin:event|unlisten", kLocal, kMain, kNone, kNone},
    {"plugin:fs|exists", kLocal, kMain, kNone, kNone},
    {"plugin:fs|meta", kLocal, kMain, kNone, kNone},
    {"plugin:fs|meta_recursive", kLocal, kMain, kNone, kNone},
    {"plugin:fs|mkdir", kLocal, kMain, kNone, kNone},
    {"plugin:fs|read_dir", kLocal, kMain, kNone, kNone},
    {"plugin:fs|read_file", kLocal, kMain, kNone, kNone},
    {"plugin:fs|read_text_file", kLocal, kMain, kNone, kNone},
    {"plugin:fs|read_text_file_lines", kLocal, kMain, kNone, kNone},
    {"plugin:fs|read_text_file_lines_next", kLocal, kMain, kNone, kNone},
    {"plugin:image|from_bytes", kLocal, kMain, kNone, kNone},
    {"plugin:image|from_path", kLocal, kMain, kNone, kNone},
    {"plugin:image|new", kLocal, kMain, kNone, kNone},
    {"plugin:image|rgba", kLocal, kMain, kNone, kNone},
    {"plugin:image|size", kLocal, kMain, kNone, kNone},
    {"plugin:menu|accelerator", kLocal, kMain, kNone, kNone},
    {"plugin:menu|append", kLocal, kMain, kNone, kNone},
    {"plugin:menu|create_default", kLocal, kMain, kNone, kNone},
    {"plugin:menu|get", kLocal, kMain, kNone, kNone},
    {"plugin:menu|insert", kLocal, kMain, kNone, kNone},
    {"plugin:menu|is_checked", kLocal, kMain, kNone, kNone},
    {"plugin:menu|is_enabled", kLocal, kMain, kNone, kNone},
    {"plugin:menu|items", kLocal, kMain, kNone, kNone},
    {"plugin:menu|new", kLocal, kMain, kNone, kNone},
    {"plugin:menu|popup", kLocal, kMain, kNone, kNone},
    {"plugin:menu|prepend", kLocal, kMain, kNone, kNone},
    {"plugin:menu|remove", kLocal, kMain, kNone, kNone},
    {"plugin:menu|remove_at", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_accelerator", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_as_app_menu", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_as_help_menu", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_as_window_menu", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_checked", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_enabled", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_icon", kLocal, kMain, kNone, kNone},
    {"plugin:menu|set_text", kLocal, kMain, kNone, kNone},
    {"plugin:menu|text", kLocal, kMain, kNone, kNone},
    {"plugin:opener|open_url", kLocal, kMain, kNone, kNone},
    {"plugin:opener|reveal_item_in_dir", kLocal, kMain, kNone, kNone},
    {"plugin:path|basename", kLocal, kMain, kNone, kNone},
    {"plugin:path|dirname", kLocal, kMain, kNone, kNone},
    {"plugin:path|extname", kLocal, kMain, kNone, kNone},
    {"plugin:path|is_absolute", kLocal, kMain, kNone, kNone},
    {"plugin:path|join", kLocal, kMain, kNone, kNone},
    {"plugin:path|normalize", kLocal, kMain, kNone, kNone},
    {"plugin:path|resolve", kLocal, kMain, kNone, kNone},
    {"plugin:path|resolve_directory", kLocal, kMain, kNone, kNone},
    {"plugin:resources|close", kLocal, kMain, kNone, kNone},
    {"plugin:shell|open", kLocal, kMain, kNone, kNone},
    {"plugin:store|clear", kLocal, kMain, kNone, kNone},
    {"plugin:store|delete", kLocal, kMain, kNone, kNone},
    {"plugin:store|entries", kLocal, kMain, kNone, kNone},
    {"plugin:store|get", kLocal, kMain, kNone, kNone},
    {"plugin:store|get_store", kLocal, kMain, kNone, kNone},
    {"plugin:store|has", kLocal, kMain, kNone, kNone},
    {"plugin:store|keys", kLocal, kMain, kNone, kNone},
    {"plugin:store|length", kLocal, kMain, kNone, kNone},
    {"plugin:store|load", kLocal, kMain, kNone, kNone},
    {"plugin:store|reload", kLocal, kMain, kNone, kNone},
    {"plugin:store|reset", kLocal, kMain, kNone, kNone},
    {"plugin:store|save", kLocal, kMain, kNone, kNone},
    {"plugin:store|set", kLocal, kMain, kNone, kNone},
    {"plugin:store|values", kLocal, kMain, kNone, kNone},
    {"plugin:tray|get_by_id", kLocal, kMain, kNone, kNone},
    {"plugin:tray|new", kLocal, kMain, kNone, kNone},
    {"plugin:tray|remove_by_id", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_icon", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_icon_as_template", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_menu", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_show_menu_on_left_click", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_temp_dir_path", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_title", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_tooltip", kLocal, kMain, kNone, kNone},
    {"plugin:tray|set_visible", kLocal, kMain, kNone, kNone},
    {"plugin:webview|get_all_webviews", kLocal, kMain, kNone, kNone},
    {"plugin:webview|toggle_devtools", kLocal, kMain, kNone, kNone},
    {"plugin:webview|webview_position", kLocal, kMain, kNone, kNone},
    {"plugin:webview|webview_size", kLocal, kMain, kNone, kNone},
    {"plugin:window|available_monitors", kLocal, kMain, kNone, kNone},
    {"plugin:window|current_monitor", kLocal, kMain, kNone, kNone},
    {"plugin:window|cursor_position", kLocal, kMain, kNone, kNone},
    {"plugin:window|get_all_windows", kLocal, kMain, kNone, kNone},
    {"plugin:window|inner_position", kLocal, kMain, kNone, kNone},
    {"plugin:window|inner_size", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_always_on_top", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_closable", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_decorated", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_enabled", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_focused", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_fullscreen", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_maximizable", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_maximized", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_minimizable", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_minimized", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_resizable", kLocal, kMain, kNone, kNone},
    {"plugin:window|is_visible", kLocal, kMain, kNone, kNone},
    {"plugin:window|monitor_from_point", kLocal, kMain, kNone, kNone},
    {"plugin:window|outer_position", kLocal, kMain, kNone, kNone},
    {"plugin:window|outer_size", kLocal, kMain, kNone, kNone},
    {"plugin:window|primary_monitor", kLocal, kMain, kNone, kNone},
    {"plugin:window|scale_factor", kLocal, kMain, kNone, kNone},
    {"plugin:window|theme", kLocal, kMain, kNone, kNone},
    {"plugin:window|title", kLocal, kMain, kNone, kNone},
    {"plugin:window|toggle_maximize", kLocal, kMain, kNone, kNone},
};

// Turns one column into the list form that a CommandEntry holds: "main" gives a list of one
// string, kNone gives a list of none. The text is not split, so "main,other" would become one
// pattern containing a comma.
std::vector<std::string> patterns(std::string_view pattern) {
  // Without this test kNone would give a list holding one empty string, which has size 1 and is
  // not the same as having no pattern.
  if (pattern.empty()) return {};
  return {std::string(pattern)};
}

}  // namespace

// Builds a fresh table on each call and hands it over to the returned authority, so calls share
// nothing but the constant rows. Commands come first, then the scopes that apply to a whole area.
host::PermissionAuthority permission_authority() {
  host::PermissionTable table;
  for (const PermissionRow& row : kRows) {
    // Declared inside the loop so that each row starts from defaults. The entry is moved from at
    // the end of the pass, and a scope set by one row must not carry over to the next.
    host::CommandEntry entry;
    entry.context = row.context;
    entry.window_patterns = patterns(row.window_pattern);
    entry.webview_patterns = patterns(row.webview_pattern);
    // Leaves the scope at its default when the row names none, which keeps "no scope" distinct
    // from a scope whose name is empty.
    if (!row.scope.empty()) entry.scope = std::string(row.scope);
    // Indexing creates the list for a new key, and appending keeps what is already there. A second
    // row for "plugin:app|name" would thus add an entry beside the first, not replace it. With one
    // row per key, each list ends up with one entry.
    table.allowed[std::string(row.key)].push_back(std::move(entry));
  }
  // Records the file-system area with a default scope, to which nothing is added here. It comes
  // before the reference to the opener scope is taken, so no other area is inserted while that
  // reference is in use.
  table.global_scopes["fs"] = {};
  // The only addresses the URL opener hands to the system.
  auto& opener = table.global_scopes["opener"];
  for (const char* url : {"mailto:*", "tel:*", "http://*", "https://*"}) {
    opener.allowed.push_back({{"url", url}});
  }
  // Moves the table, with its strings and lists, instead of copying it. Any new grant or scope has
  // to be added above this line, since the local table and the opener reference into it must not
  // be used afterwards.
  return host::PermissionAuthority(std::move(table));
}

}  // namespace quillmere::config
