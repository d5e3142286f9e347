#pragma once
// Script for a driven page that keeps every event script the host runs in it
// in window.__seen as [name, payload] pairs, still passing each on to the page.
namespace quillmere::functional {

inline constexpr const char* kRecordEvents = R"js(
  window.__seen = [];
  const deliver = window.__QUILLMERE_EVENT__;
  window.__QUILLMERE_EVENT__ = (name, payload, handlers) => {
    window.__seen.push([name, payload]);
    if (deliver) deliver(name, payload, handlers);
  };
  return true;
)js";

}  // namespace quillmere::functional
