#include "host/gtk/file_dialog.h"

#include <gtk/gtk.h>

#include <string>
#include <utility>

namespace quillmere::host {
namespace {

using Done = std::function<void(std::optional<std::string>)>;

struct PickRequest {
  std::vector<FileFilter> filters;
  Done done;
  GtkFileChooserNative* dialog = nullptr;
  bool shown = false;
};

// File names on Linux are case-sensitive, GTK 3 patterns too: "md" becomes
// "*.[mM][dD]" so that README.MD matches as well.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (const char c : extension) {
    const char lower = g_ascii_tolower(c), upper = g_ascii_toupper(c);
    if (lower == upper) {
      pattern.push_back(c);
    } else {
      pattern += '[';
      pattern.push_back(lower);
      pattern.push_back(upper);
      pattern += ']';
    }
  }
  return pattern;
}

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* request = static_cast<PickRequest*>(data);
  std::optional<std::string> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Only a local file has a path; anything else counts as nothing chosen.
    if (gchar* filename = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(native))) {
      chosen = filename;
      g_free(filename);
    }
  }
  Done done = std::move(request->done);
  g_object_unref(request->dialog);
  delete request;
  done(std::move(chosen));
}

gboolean show_dialog(gpointer data) {
  auto* request = static_cast<PickRequest*>(data);
  request->shown = true;  // from here the dialog's response owns the request
  // No title, no owner window, no start folder: the dialog's own defaults.
  request->dialog =
      gtk_file_chooser_native_new(nullptr, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(request->dialog);
  gtk_file_chooser_set_select_multiple(chooser, FALSE);
  for (const auto& filter : request->filters)
    gtk_file_chooser_add_filter(chooser, make_gtk_file_filter(filter));  // takes the reference
  g_signal_connect(request->dialog, "response", G_CALLBACK(on_response), request);
  // Not modal: the main window stays usable and a second dialog can open.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(request->dialog), FALSE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(request->dialog));
  return G_SOURCE_REMOVE;
}

// A request whose source goes away before the dialog was shown is dropped
// with its callback uncalled, which tells the waiting side nothing came.
void drop_unshown(gpointer data) {
  auto* request = static_cast<PickRequest*>(data);
  if (!request->shown) delete request;
}

class GtkDialogService final : public DialogService {
 public:
  void pick_file(std::vector<FileFilter> filters, Done done) override {
    auto* request = new PickRequest{std::move(filters), std::move(done)};
    // The dialog belongs to the main thread; pick_file may come from any.
    g_idle_add_full(G_PRIORITY_DEFAULT, show_dialog, request, drop_unshown);
  }
};

}  // namespace

GtkFileFilter* make_gtk_file_filter(const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  for (const auto& extension : filter.extensions)
    gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
  return gtk_filter;
}

std::unique_ptr<DialogService> make_gtk_dialog_service() {
  return std::make_unique<GtkDialogService>();
}

}  // namespace quillmere::host
