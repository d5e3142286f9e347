// Registry statuses are Win32 error codes on every system, so their text is
// the one Windows gives for them, not the C library's text for an errno of the
// same number.
#include <string>

#include "platform/registry.h"

namespace quillmere::platform::registry {
namespace {

const char* windows_message(Status status) {
  switch (status) {
    case 2:
      return "The system cannot find the file specified.";
    case 3:
      return "The system cannot find the path specified.";
    case 5:
      return "Access is denied.";
    case 6:
      return "The handle is invalid.";
    case 8:
      return "Not enough memory resources are available to process this command.";
    case 87:
      return "The parameter is incorrect.";
    case 161:
      return "The specified path is invalid.";
    case 234:
      return "More data is available.";
    case 1009:
      return "The configuration registry database is corrupt.";
    case 1010:
      return "The configuration registry key is invalid.";
    case 1011:
      return "The configuration registry key could not be opened.";
    case 1012:
      return "The configuration registry key could not be read.";
    case 1013:
      return "The configuration registry key could not be written.";
    case 1015:
      return "The registry is corrupted. The structure of one of the files containing registry "
             "data is corrupted, or the system's memory image of the file is corrupted, or the "
             "file could not be recovered because the alternate copy or log was absent or "
             "corrupted.";
    case 1018:
      return "Illegal operation attempted on a registry key that has been marked for deletion.";
    default:
      return nullptr;
  }
}

}  // namespace

std::string status_text(Status status) {
  const std::string code = std::to_string(status);
  if (const char* message = windows_message(status)) {
    return std::string(message) + " (os error " + code + ")";
  }
  // What Windows answers for a code without a message (ERROR_MR_MID_NOT_FOUND).
  return "OS Error " + code + " (FormatMessageW() returned error 317)";
}

}  // namespace quillmere::platform::registry
