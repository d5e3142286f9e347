#pragma once
// The failures of the whole-file read that are not the system's own, with
// the texts the page shows for them on every system.
#include <cstdint>

#include "platform/result.h"

namespace quillmere::platform {

// The whole file was read but is not UTF-8.
Error invalid_utf8_error();
// Room for the contents (or for their answer) could not be had.
Error out_of_memory_error();
// The path holds U+0000, which no file name can.
Error nul_in_path_error();
// The path names a pipe, a device or anything else that is not a plain file:
// reading it could block forever or never end.
Error not_regular_file_error();
// A network path that the user did not give (the reader refuses it unread).
Error network_path_error();
// The file is larger than kMaxDocumentBytes; `size` is its size in bytes.
Error file_too_large_error(std::uint64_t size);

// The largest document read whole: beyond it the page cannot show a
// document in any useful time, and its memory grows without bound.
inline constexpr std::uint64_t kMaxDocumentBytes = std::uint64_t{64} << 20;

}  // namespace quillmere::platform
