#pragma once
// The start-up file and later launches: what reaches the page of a document
// named on a command line.
#include <string>
#include <vector>

#include "host/app_handle.h"

namespace quillmere_lib {

// The start-up hook: keeps argument 1 in InitialFileState when it is Markdown.
void capture_initial_file(quillmere::host::ApplicationHandle& app);

// The single-instance callback: forwards a later launch's first Markdown
// argument, a relative one joined to the launch's folder `cwd`, as
// "file-association-open" and brings window "main" forward.
void on_second_instance(quillmere::host::ApplicationHandle& app,
                        const std::vector<std::string>& args, const std::string& cwd);

}  // namespace quillmere_lib
