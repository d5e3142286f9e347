// Opens a document in the real window as a drop of its file on the window does: the host's
// drag-drop event, after which the page reads the file from disk.
export function dropFile(app, path) {
  return app.execute(
    (file) =>
      window.__QUILLMERE_EVENT__('drag-drop', {
        type: 'drop',
        paths: [file],
        position: { x: 5, y: 5 },
      }),
    path,
  );
}
