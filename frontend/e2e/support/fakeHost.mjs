// A stand-in for the native side inside a real browser: the page's bridge posts to
// window.webkit.messageHandlers.quillmere, which this script answers from an in-page model
// of the disk, the settings store and the shell. Tests steer it through window.__fakeHost.

/**
 * Runs in the page before its own scripts (page.addInitScript). The setup of this load
 * (files, initialFile, dialogAnswer, store) is fetched from the test server by the id in the
 * page's query.
 */
export function installFakeHost() {
  const id = new URLSearchParams(location.search).get('setup');
  if (id === null) return;
  const request = new XMLHttpRequest();
  request.open('GET', `/__setup/${id}`, false);
  request.send();
  const setup = JSON.parse(request.responseText);
  const host = {
    files: { ...(setup.files ?? {}) },
    initialFile: setup.initialFile ?? null,
    dialogAnswer: setup.dialogAnswer ?? null,
    store: { ...(setup.store ?? {}) },
    calls: [],
    // The page's listeners, as the host's event service keeps them: id -> {event, handler}.
    listeners: new Map(),
    nextListener: 1,
    emit(name, payload) {
      const handlers = [...host.listeners.values()]
        .filter((listener) => listener.event === name)
        .map((listener) => listener.handler);
      if (handlers.length > 0 && typeof window.__QUILLMERE_EVENT__ === 'function')
        window.__QUILLMERE_EVENT__(name, payload, handlers);
    },
  };
  const answer = (name, args) => {
    switch (name) {
      case 'read_file':
        if (Object.prototype.hasOwnProperty.call(host.files, args.path))
          return host.files[args.path];
        throw 'No such file or directory (os error 2)';
      case 'watch_file':
      case 'unwatch_file':
      case 'plugin:shell|open':
      case 'plugin:opener|open_url':
      case 'plugin:store|save':
        return null;
      case 'plugin:event|listen': {
        const id = host.nextListener++;
        host.listeners.set(id, { event: args.event, handler: args.handler });
        return id;
      }
      case 'plugin:event|unlisten':
        host.listeners.delete(args.eventId);
        return null;
      case 'get_initial_file': {
        const path = host.initialFile;
        host.initialFile = null;
        return path;
      }
      case 'open_file_dialog':
        return host.dialogAnswer;
      case 'plugin:store|load':
        return 1;
      case 'plugin:store|get':
        return Object.prototype.hasOwnProperty.call(host.store, args.key)
          ? [host.store[args.key], true]
          : [null, false];
      case 'plugin:store|set':
        host.store[args.key] = args.value;
        return null;
      default:
        throw `Command ${name} not found`;
    }
  };
  window.__fakeHost = host;
  window.webkit = {
    messageHandlers: {
      quillmere: {
        postMessage(message) {
          host.calls.push(JSON.parse(JSON.stringify(message)));
          try {
            const value = answer(message.name, message.args ?? {});
            return Promise.resolve(JSON.stringify({ ok: true, value: value ?? null }));
          } catch (error) {
            return Promise.resolve(JSON.stringify({ ok: false, error: String(error) }));
          }
        },
      },
    },
  };
}
