#include "host/gtk/bridge_scripts.h"

namespace quillmere::host::gtk {

// Events cross between worlds through the shared document; their detail is
// a JSON text, which every world reads alike.
std::string_view bridge_relay_script() {
  return R"js((function () {
  'use strict';
  var handler = window.webkit.messageHandlers.quillmere;
  function answer(detail) {
    document.dispatchEvent(new CustomEvent('quillmere-answer', { detail: JSON.stringify(detail) }));
  }
  document.addEventListener('quillmere-call', function (event) {
    var call;
    try {
      call = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    handler.postMessage(call.message).then(function (text) {
      answer({ id: call.id, text: text });
    }, function (error) {
      answer({ id: call.id, error: String((error && error.message) || error) });
    });
  });
})();
)js";
}

std::string_view bridge_page_script() {
  return R"js((function () {
  'use strict';
  var pending = new Map();
  var next = 0;
  var send = EventTarget.prototype.dispatchEvent.bind(document);
  document.addEventListener('quillmere-answer', function (event) {
    var answer = JSON.parse(event.detail);
    var call = pending.get(answer.id);
    if (!call) return;
    pending.delete(answer.id);
    if ('error' in answer) call.reject(answer.error);
    else call.resolve(answer.text);
  });
  var handler = Object.freeze({
    postMessage: function (message) {
      return new Promise(function (resolve, reject) {
        var id = ++next;
        pending.set(id, { resolve: resolve, reject: reject });
        send(new CustomEvent('quillmere-call', {
          detail: JSON.stringify({ id: id, message: message === undefined ? null : message })
        }));
      });
    }
  });
  Object.defineProperty(window, 'webkit', {
    value: Object.freeze({ messageHandlers: Object.freeze({ quillmere: handler }) })
  });
})();
)js";
}

}  // namespace quillmere::host::gtk
