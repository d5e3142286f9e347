// Serves the built page the way the native side does: files by path, anything unknown
// answered with index.html, every answer under the native side's content-security policy.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const POLICY = (() => {
  const header = readFileSync(
    new URL('../../../src/host/content_security_policy.h', import.meta.url),
    'utf8',
  );
  const literal = /kContentSecurityPolicy =\s*((?:"[^"]*"\s*)+);/.exec(header);
  if (literal === null) throw new Error('no content-security policy in the native header');
  return [...literal[1].matchAll(/"([^"]*)"/g)].map((part) => part[1]).join('');
})();

const TYPES = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
};

export async function startStaticServer(root) {
  // Test setups handed to the fake host of one page load, by id.
  const setups = new Map();
  const server = createServer(async (request, response) => {
    const setup = /^\/__setup\/(\d+)$/.exec(request.url);
    if (setup !== null) {
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(JSON.stringify(setups.get(Number(setup[1])) ?? {}));
      return;
    }
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let body;
    let type = TYPES[extname(path)] ?? 'text/html';
    try {
      body = await readFile(join(root, path === '/' ? 'index.html' : path));
    } catch {
      body = await readFile(join(root, 'index.html'));
      type = 'text/html';
    }
    response.writeHead(200, { 'Content-Type': type, 'Content-Security-Policy': POLICY });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    putSetup(value) {
      const id = setups.size + 1;
      setups.set(id, value);
      return id;
    },
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}
