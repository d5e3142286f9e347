#pragma once
// The open_file_dialog command's body.
#include "host/app_handle.h"
#include "host/command.h"

namespace quillmere_lib::commands {

// Shows the open-file dialog for one Markdown file and waits for it; answers
// null, or the OpenedFile of the choice. Never fails.
quillmere::host::CommandReply open_file_dialog(quillmere::host::ApplicationHandle& app);

}  // namespace quillmere_lib::commands
