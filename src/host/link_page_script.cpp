#include "host/link_page_script.h"

namespace quillmere::host {
namespace {

// The handler is looked up at document start, before any page script runs, so
// later changes to window.webkit cannot redirect the calls.
constexpr std::string_view kPrologue = R"js((function () {
  'use strict';
  var handlers = window.webkit && window.webkit.messageHandlers;
  var bridge = handlers && handlers.quillmere;
  function post(name, args) {
    if (!bridge) return;
    bridge.postMessage({ name: name, args: args }).then(function (text) {
      var answer = JSON.parse(text);
      if (!answer.ok) console.error(answer.error);
    }, function (error) {
      console.error(error);
    });
  }
)js";

constexpr std::string_view kEpilogue = "\n})();\n";

}  // namespace

std::string link_page_script(std::string_view body) {
  std::string script;
  script.reserve(kPrologue.size() + body.size() + kEpilogue.size());
  script.append(kPrologue).append(body).append(kEpilogue);
  return script;
}

}  // namespace quillmere::host
