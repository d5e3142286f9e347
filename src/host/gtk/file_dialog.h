#pragma once
// The open-file dialog on GTK: a GtkFileChooserNative without an owner window.
#include <gtk/gtk.h>

#include <memory>

#include "host/dialog_service.h"

namespace quillmere::host {

// The dialog's filter for `filter`, matching its extensions in any letter
// case (a floating reference).
GtkFileFilter* make_gtk_file_filter(const FileFilter& filter);

std::unique_ptr<DialogService> make_gtk_dialog_service();

}  // namespace quillmere::host
