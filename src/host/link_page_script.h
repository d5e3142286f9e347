#pragma once
// The frame the shell service's and the URL opener's page scripts share: an
// isolated function scope with `post(name, args)`, which sends one call over
// the page bridge and reports a refusal to the console.
#include <string>
#include <string_view>

namespace quillmere::host {

// `body` is script text that may call `post`; it runs once at document start.
std::string link_page_script(std::string_view body);

}  // namespace quillmere::host
