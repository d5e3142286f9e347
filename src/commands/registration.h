#pragma once
// Per-user registration as the handler of the Markdown suffixes.
#include <string_view>

#include "platform/result.h"

namespace quillmere_lib::commands {

// Registers under `application_name`, the product's name. Fails with the
// failing step's text followed by the operating system's error text.
quillmere::Result<void> register_file_associations(std::string_view application_name);

}  // namespace quillmere_lib::commands
