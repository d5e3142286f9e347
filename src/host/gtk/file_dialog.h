#pragma once
// The open-file dialog on GTK: a GtkFileChooserNative without an owner window.
#include <memory>

#include "host/dialog_service.h"

namespace quillmere::host {

std::unique_ptr<DialogService> make_gtk_dialog_service();

}  // namespace quillmere::host
