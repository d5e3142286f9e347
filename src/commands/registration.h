#pragma once
// Per-user registration as the handler of .md, .mdx and .markdown.
#include "platform/result.h"

namespace quillmere_lib::commands {

// Fails with the failing step's text followed by the operating system's error
// text.
quillmere::Result<void> register_file_associations();

}  // namespace quillmere_lib::commands
