// What the browser tests and the frame-rate bench share: the machine's
// Chromium, and a local server for the built page.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

export function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH: install Debian\'s chromium (scripts/setup --web) or set CHROMIUM');
}

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml',
};

// Serves the files of folder() on a free port of 127.0.0.1; route(name,
// request, response) may answer a request first by returning true, and
// headers(file) adds to a file's headers. Resolves to the listening server.
export function serveFolder(folder, { route = () => false, headers = () => ({}) } = {}) {
  const server = http.createServer((request, response) => {
    const name = new URL(request.url, 'http://localhost').pathname;
    if (route(name, request, response)) return;
    const dir = folder();
    const file = path.join(dir, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] || 'application/octet-stream', ...headers(file),
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Frames the game has drawn, 0 before it runs.
export function frames(page) {
  return page.evaluate(() =>
    (typeof Module !== 'undefined' && Module.calledRun ? Number(Module._lanerush_frames()) : 0));
}

export async function waitForFrames(page, count, timeout = 60000) {
  const start = await frames(page).catch(() => 0);
  await page.waitForFunction(
    (until) => typeof Module !== 'undefined' && Module.calledRun && Number(Module._lanerush_frames()) >= until,
    start + count, { timeout, polling: 50 });
}

// Fingers through the browser's own input, as a touch screen sends them; one
// session a page, which remembers the fingers that are down.
const sessions = new WeakMap();
export async function cdpSession(page) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  return sessions.get(page);
}

export async function touch(page, type, points) {
  await (await cdpSession(page)).send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i + 1 })),
  });
}

export async function tap(page, point) {
  await touch(page, 'touchStart', [point]);
  await waitForFrames(page, 2);
  await touch(page, 'touchEnd', []);
  await waitForFrames(page, 2);
}
