// Drives the real quillmere window through WebKitWebDriver (Debian package
// webkit2gtk-driver), for end-to-end tests: open documents, read the DOM,
// press keys. Plain fetch against the WebDriver HTTP API; no other package.
//
// Run inside a display and a session bus (scripts/test.sh already does:
// xvfb-run -a dbus-run-session). Usage:
//
//   import { launchQuillmere, Keys } from "<repo>/tests/functional/support/webdriver.mjs";
//
//   const app = await launchQuillmere({
//     exe: process.env.QUILLMERE_EXE,      // the built executable (required)
//     args: ["/tmp/doc.md"],                // after the program path (optional)
//     env: { LANG: "C.UTF-8" },             // extra environment (optional)
//     snap: "1",                            // SNAP; "1" by default so runs stay independent,
//                                           // null leaves it unset (single-instance guard on)
//   });
//   await app.waitFor(() => document.querySelector("h1") !== null);
//   const text = await app.execute(() => document.querySelector("h1").textContent);
//   const answer = await app.executeAsync((done) => setTimeout(() => done(42), 10));
//   const root = await app.findElement("#root");
//   await app.sendKeys(root, Keys.CONTROL + "f");   // Ctrl+F into the page
//   await app.pressKeys(Keys.CONTROL, "=");          // a chord, through the actions API
//   const png = await app.screenshot();             // Buffer
//   const status = await app.close();               // closes the window; its exit status
//
// `execute` and `executeAsync` take a function (sent as its source, so it sees
// only its arguments) or a script text; `executeAsync` passes `done` last.
// Each launch gets scratch data folders (XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_CONFIG_HOME) unless `env` names them. Always call close() or kill().

import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const Keys = {
  CONTROL: '\uE009',
  SHIFT: '\uE008',
  ALT: '\uE00A',
  ENTER: '\uE007',
  ESCAPE: '\uE00C',
  TAB: '\uE004',
  BACKSPACE: '\uE003',
  ARROW_DOWN: '\uE015',
  ARROW_UP: '\uE013',
};

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function exited(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) {
      resolve(child.exitCode ?? 128);
    } else {
      child.once('exit', (code, signal) => resolve(code ?? (signal ? 128 : 0)));
    }
  });
}

function scriptOf(fnOrText, callback) {
  if (typeof fnOrText === 'string') return fnOrText;
  return callback
    ? `const args = Array.from(arguments); return (${fnOrText}).apply(null, args);`
    : `return (${fnOrText}).apply(null, arguments);`;
}

export async function launchQuillmere({
  exe,
  args = [],
  env = {},
  cwd,
  snap = '1',
  timeoutMs = 30000,
} = {}) {
  if (!exe) throw new Error('launchQuillmere: exe (the quillmere executable) is required');
  const scratch = mkdtempSync(path.join(tmpdir(), 'quillmere-e2e-'));
  const inspectorPort = await freePort();
  const driverPort = await freePort();
  const appEnv = {
    ...process.env,
    XDG_DATA_HOME: path.join(scratch, 'data'),
    XDG_CACHE_HOME: path.join(scratch, 'cache'),
    XDG_CONFIG_HOME: path.join(scratch, 'config'),
    // The web view's helper processes can outlive the window by a moment; without a GL
    // shader cache they leave nothing behind in the scratch folder.
    MESA_SHADER_CACHE_DISABLE: 'true',
    ...env,
    QUILLMERE_AUTOMATION: '1',
    WEBKIT_INSPECTOR_SERVER: `127.0.0.1:${inspectorPort}`,
  };
  for (const name of ['XDG_DATA_HOME', 'XDG_CACHE_HOME', 'XDG_CONFIG_HOME']) {
    mkdirSync(appEnv[name], { recursive: true });
  }
  if (snap === null || snap === undefined) delete appEnv.SNAP;
  else appEnv.SNAP = snap;

  const app = spawn(exe, args, { env: appEnv, cwd, stdio: ['ignore', 'inherit', 'inherit'] });
  const appExit = exited(app);
  const driver = spawn(
    'WebKitWebDriver',
    [`--port=${driverPort}`, `--target=127.0.0.1:${inspectorPort}`],
    {
      stdio: ['ignore', 'ignore', 'inherit'],
    },
  );
  const base = `http://127.0.0.1:${driverPort}`;

  async function request(method, route, body) {
    const response = await fetch(base + route, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const reply = await response.json().catch(() => ({}));
    if (!response.ok) {
      const error = reply.value ?? {};
      throw new Error(
        `WebDriver ${method} ${route}: ${error.error ?? response.status} ${error.message ?? ''}`,
      );
    }
    return reply.value;
  }

  // Removing the scratch folder is best effort: a leftover temporary folder is no failure.
  const cleanUp = () => {
    driver.kill();
    try {
      rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch (error) {
      console.warn(`could not remove ${scratch}: ${error.message}`);
    }
  };

  let sessionId;
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (!sessionId && Date.now() < deadline) {
    if (app.exitCode !== null) break;
    try {
      sessionId = (await request('POST', '/session', { capabilities: { alwaysMatch: {} } }))
        .sessionId;
    } catch (error) {
      lastError = error;
      await sleep(200);
    }
  }
  if (!sessionId) {
    app.kill('SIGKILL');
    cleanUp();
    throw new Error(`no WebDriver session with quillmere: ${lastError?.message ?? 'it exited'}`);
  }
  const session = (route) => `/session/${sessionId}${route}`;

  const handle = {
    pid: app.pid,
    request: (method, route, body) => request(method, session(route), body),
    url: () => request('GET', session('/url')),
    execute: (fn, ...fnArgs) =>
      request('POST', session('/execute/sync'), { script: scriptOf(fn, false), args: fnArgs }),
    executeAsync: (fn, ...fnArgs) =>
      request('POST', session('/execute/async'), { script: scriptOf(fn, true), args: fnArgs }),
    async waitFor(fn, { timeout = 10000, interval = 100 } = {}) {
      const until = Date.now() + timeout;
      for (;;) {
        const value = await handle.execute(fn);
        if (value) return value;
        if (Date.now() > until) throw new Error(`waitFor timed out: ${fn}`);
        await sleep(interval);
      }
    },
    async findElement(css) {
      const found = await request('POST', session('/element'), {
        using: 'css selector',
        value: css,
      });
      return found[ELEMENT];
    },
    sendKeys: (elementId, text) =>
      request('POST', session(`/element/${elementId}/value`), { text }),
    async pressKeys(...keys) {
      const down = keys.map((value) => ({ type: 'keyDown', value }));
      const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
      await request('POST', session('/actions'), {
        actions: [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }],
      });
      await request('DELETE', session('/actions'));
    },
    async screenshot() {
      return Buffer.from(await request('GET', session('/screenshot')), 'base64');
    },
    exited: appExit,
    async close({ timeout = 20000 } = {}) {
      await request('DELETE', session('/window')).catch(() => {});
      const status = await Promise.race([appExit, sleep(timeout).then(() => null)]);
      if (status === null) app.kill('SIGKILL');
      cleanUp();
      if (status === null) throw new Error('quillmere did not end after its window was closed');
      return status;
    },
    async kill() {
      app.kill('SIGKILL');
      await appExit;
      cleanUp();
    },
  };
  return handle;
}
