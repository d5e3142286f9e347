#include "host/gtk/bridge_scripts.h"

namespace quillmere::host::gtk {

// Events cross between worlds through the shared document. A string reaches
// the other world as it is, where an object would be copied whole, so an
// answer is two events of one string each, dispatched one right after the
// other: its head, {id, kind} as JSON, then its payload, which (a document's
// text, perhaps) is never written as JSON again nor read for anything.
//
// A held text answer ({ok: true, held: <id>, parts: <count>}) is asked for
// part by part through the part handler, a few parts on the way at a time,
// and joined into one string here.
//
// A text answer named to be kept ({keep: <id>}) is kept here as a base; each
// call names the newest base, and its text answer may then come as the edit
// of it ({base, kept, keptEnd, inserted}, in UTF-16 units). A base stays as
// long as a call that named it is on the way.
std::string_view bridge_relay_script() {
  return R"js((function () {
  'use strict';
  var handler = window.webkit.messageHandlers.quillmere;
  var partHandler = window.webkit.messageHandlers['quillmere-part'];
  var partsOnTheWay = 4;
  function answer(id, kind, payload) {
    document.dispatchEvent(new CustomEvent('quillmere-answer', {
      detail: JSON.stringify({ id: id, kind: kind })
    }));
    document.dispatchEvent(new CustomEvent('quillmere-answer-payload', { detail: payload }));
  }
  function collect(id, count) {
    return new Promise(function (resolve, reject) {
      var texts = new Array(count);
      var next = 0;
      var arrived = 0;
      var failed = false;
      function ask() {
        var index = next++;
        partHandler.postMessage({ id: id, index: index }).then(function (text) {
          if (failed) return;
          texts[index] = text;
          if (++arrived === count) resolve(texts.join(''));
          else if (next < count) ask();
        }, function (error) {
          if (failed) return;
          failed = true;
          reject(error);
        });
      }
      for (var i = 0; i < count && i < partsOnTheWay; ++i) ask();
    });
  }
  var bases = new Map();
  var newestBase = null;
  function letGoOfBases() {
    bases.forEach(function (base, id) {
      if (id !== newestBase && base.calls === 0) bases.delete(id);
    });
  }
  function textOf(reply) {
    if (typeof reply.held === 'string') return collect(reply.held, reply.parts);
    if (typeof reply.base !== 'string') return Promise.resolve(reply.value);
    var base = bases.get(reply.base);
    if (!base) return Promise.reject(new Error('the text this answer edits is gone'));
    var text = base.text;
    return Promise.resolve(text.slice(0, reply.kept) + reply.inserted +
                           text.slice(text.length - reply.keptEnd));
  }
  document.addEventListener('quillmere-call', function (event) {
    var call;
    try {
      call = JSON.parse(event.detail);
    } catch (error) {
      return;
    }
    var named = newestBase;
    if (named !== null) bases.get(named).calls++;
    handler.postMessage({ message: call.message, base: named }).then(function (reply) {
      if (typeof reply === 'string') return { kind: 'envelope', payload: reply };
      return textOf(reply).then(function (text) {
        if (typeof reply.keep === 'string') {
          bases.set(reply.keep, { text: text, calls: 0 });
          newestBase = reply.keep;
        }
        return { kind: 'text', payload: text };
      });
    }).finally(function () {
      if (named !== null) bases.get(named).calls--;
      letGoOfBases();
    }).then(function (done) {
      answer(call.id, done.kind, done.payload);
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
  var arriving = null;
  document.addEventListener('quillmere-answer', function (event) {
    try {
      arriving = JSON.parse(event.detail);
    } catch (error) {
      arriving = null;
    }
  });
  document.addEventListener('quillmere-answer-payload', function (event) {
    var head = arriving;
    arriving = null;
    var call = head && pending.get(head.id);
    if (!call) return;
    pending.delete(head.id);
    var payload = event.detail;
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
