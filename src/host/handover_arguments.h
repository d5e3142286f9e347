#pragma once
// A later launch's arguments on their way to the running instance. The
// toolkit's launcher reads every argument that starts with "-" as a possible
// option of its own ("--gapplication-service" is taken, a "--" can vanish),
// so each argument after the program path travels behind one marker byte
// that no option starts with, and comes back intact.
#include <string>
#include <vector>

namespace quillmere::host {

// Element 0 (the program path) unchanged, every other element marked.
std::vector<std::string> mark_handover_arguments(const std::vector<std::string>& arguments);

// The inverse: element 0 unchanged, the marker taken off every other element
// that carries it.
std::vector<std::string> unmark_handover_arguments(std::vector<std::string> arguments);

}  // namespace quillmere::host
