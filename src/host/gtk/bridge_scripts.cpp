#include "host/gtk/bridge_scripts.h"

namespace quillmere::host::gtk {

// Events cross between worlds through the shared document. An answer's
// detail is one string, "<JSON head>\n<payload>": a string reaches the other
// world as it is, where an object would be copied whole, and the payload (a
// document's text, perhaps) is never written as JSON again. JSON text holds no
// raw line break, so the first one ends the head.
std::string_view bridge_relay_script() {
  return R"js((function () {
  'use strict';
  var handler = window.webkit.messageHandlers.quillmere;
  function answer(id, kind, payload) {
    var head = JSON.stringify({ id: id, kind: kind });
    document.dispatchEvent(new CustomEvent('quillmere-answer', { detail: head + '\n' + payload }));
  }
  document.addEventListener('quillmere-call', function (event) {
    var call;
    try {
      call = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    handler.postMessage(call.message).then(function (reply) {
      if (typeof reply === 'string') answer(call.id, 'envelope', reply);
      else answer(call.id, 'text', reply.value);
    }, function (error) {
      answer(call.id, 'error', String((error && error.message) || error));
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
    var detail = event.detail;
    var cut = detail.indexOf('\n');
    var head = JSON.parse(detail.slice(0, cut));
    var payload = detail.slice(cut + 1);
    var call = pending.get(head.id);
    if (!call) return;
    pending.delete(head.id);
    if (head.kind === 'error') call.reject(payload);
    else if (head.kind === 'text') call.resolve({ ok: true, value: payload });
    else call.resolve(payload);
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
