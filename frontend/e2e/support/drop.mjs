// Events as the host sends them to the page, for end-to-end tests that stand in for the host.

/**
 * Runs the page's event script for `name` with `payload`. The host names the handlers an
 * event is for; the page numbers its handlers from 1 and takes only those subscribed to the
 * event's name, so the first hundred numbers stand in.
 */
export function sendHostEvent(app, name, payload) {
  return app.execute(
    (event, body) =>
      window.__QUILLMERE_EVENT__(
        event,
        body,
        Array.from({ length: 100 }, (_, i) => i + 1),
      ),
    name,
    payload,
  );
}

/** Opens a document as a drop of its file on the window does; the page reads it from disk. */
export function dropFile(app, path) {
  return sendHostEvent(app, 'drag-drop', { type: 'drop', paths: [path], position: { x: 5, y: 5 } });
}
