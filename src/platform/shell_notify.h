#pragma once
// Telling the desktop shell that file associations changed.

namespace quillmere::platform {

// Looks the shell's notice function up at run time and calls it once; when it
// cannot be found nothing happens and nothing is reported.
void announce_association_change();

}  // namespace quillmere::platform
