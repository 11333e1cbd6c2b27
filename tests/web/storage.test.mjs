// The browser build's progress and offline play, on a phone's screen (915x412
// CSS px at 2.625 device pixels a CSS pixel, touch): one tab at a time owns
// the progress, each save reaches the database, failures of the database are
// said while the game plays on and nothing stored is written over, the page
// starts without the network and a new build replaces the old whole, and the
// loading bar shows the bytes on a slow link.
//   LANERUSH_WEB_DIR   the built page (build/web)
//   LANERUSH_SHOT_DIR  where the screenshots go (build/web-test/shots)
//   CHROMIUM           the browser (chromium on PATH)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, afterEach, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { findChromium, serveFolder, waitForFrames } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.LANERUSH_WEB_DIR || path.join(root, 'build/web');
const shotDir = process.env.LANERUSH_SHOT_DIR || path.join(root, 'build/web-test/shots');
const phone = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true };

// A server whose folder can change (a new build), that can go away (no
// network) and can fail one file.
async function serve(dir) {
  const site = { dir, offline: false, failing: '' };
  site.server = await serveFolder(() => site.dir, {
    route(name, request, response) {
      if (site.offline) { request.socket.destroy(); return true; }
      if (site.failing && name === '/' + site.failing) { response.writeHead(503).end(); return true; }
      return false;
    },
    headers: (file) => ({ 'Content-Length': fs.statSync(file).size, 'Cache-Control': 'no-cache' }),
  });
  site.server.on('connection', (socket) => {
    site.sockets = site.sockets || new Set();
    site.sockets.add(socket);
    socket.on('close', () => site.sockets.delete(socket));
  });
  site.address = `http://127.0.0.1:${site.server.address().port}/`;
  site.goOffline = () => { site.offline = true; for (const s of site.sockets || []) s.destroy(); };
  return site;
}

let browser;
const sites = [];
// Closed after each test, passed or failed, so that no game keeps running.
let contexts = [];
const errors = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `no page in ${webDir}: run scripts/web`);
  fs.mkdirSync(shotDir, { recursive: true });
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
});

afterEach(async () => {
  await Promise.all(contexts.map((c) => c.close().catch(() => {})));
  contexts = [];
});

after(async () => {
  await browser?.close();
  for (const site of sites) site.server.close();
});

// A fresh phone: its own browser profile (database, service worker) and its own address.
async function freshPhone(dir = webDir, options = {}) {
  const site = await serve(dir);
  sites.push(site);
  const context = await browser.newContext({ ...phone, ...options });
  contexts.push(context);
  return { site, context };
}

async function open(context, address, { initScript, waitForGame = true } = {}) {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  if (initScript) await page.addInitScript(initScript);
  await page.goto(address);
  if (waitForGame) await waitForFrames(page, 3);
  return page;
}

const stored = (page, key) => page.evaluate((k) => Module.ccall('lanerush_stored_int', 'number', ['string'], [k]), key);
const storedFloat = (page, key) => page.evaluate((k) => Module.ccall('lanerush_stored_float', 'number', ['string'], [k]), key);

// Earns as the game does: adds to the stored value and saves.
async function earn(page, amount) {
  await page.evaluate((a) => Module.ccall('lanerush_store_add_int', null, ['string', 'number'], ['Cash', a]), amount);
}

const confirmed = (page) => page.evaluate(() => Module.lanerushStorage.confirmed);
async function untilConfirmed(page, after) {
  await page.waitForFunction((n) => Module.lanerushStorage.confirmed > n, after, { timeout: 15000, polling: 50 });
}

// What the browser's database itself holds for a key of the progress file.
function inDatabase(page, key) {
  return page.evaluate((k) => new Promise((resolve, reject) => {
    const openIt = window.realOpen || IDBFactory.prototype.open;
    const request = openIt.call(indexedDB, '/save');
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(null); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/save/progress.json');
      get.onsuccess = () => {
        db.close();
        if (!get.result) { resolve(null); return; }
        const value = JSON.parse(new TextDecoder().decode(get.result.contents)).values[k];
        resolve(value ? Object.values(value)[0] : null);
      };
    };
  }), key);
}

const line = (page) => page.evaluate(() => {
  const node = document.getElementById('saving');
  return node && node.style.display !== 'none' ? node.textContent : '';
});
const cover = (page) => page.evaluate(() => {
  const node = document.getElementById('elsewhere');
  return node && node.style.display !== 'none' ? node.textContent : '';
});

async function untilLine(page, pattern) {
  await page.waitForFunction((p) => {
    const node = document.getElementById('saving');
    return node && node.style.display !== 'none' && new RegExp(p).test(node.textContent);
  }, pattern.source, { timeout: 20000, polling: 100 });
}

// A player with progress: a first visit that earned 700.
async function playerWithProgress(context, address) {
  const page = await open(context, address);
  const base = await stored(page, 'Cash');
  const before = await confirmed(page);
  await earn(page, 700);
  await untilConfirmed(page, before);
  assert.equal(await inDatabase(page, 'Cash'), base + 700);
  await page.close();
  return base + 700;
}

// A page on a plain http address of the network gets no Web Locks.
const withoutLocks = () => Object.defineProperty(Navigator.prototype, 'locks', { get: () => undefined });

for (const [how, initScript] of [['with Web Locks', undefined], ['without Web Locks (plain http)', withoutLocks]]) {
  test(`two tabs ${how}: the second offers to play here, the first saves and stops, and both earnings survive in order`, async () => {
    const { site, context } = await freshPhone();
    if (initScript) await context.addInitScript(initScript);
    const first = await open(context, site.address);
    const base = await stored(first, 'Cash');
    let before = await confirmed(first);
    await earn(first, 500);
    await untilConfirmed(first, before);

    const second = await open(context, site.address, { waitForGame: false });
    await second.waitForFunction(() => /open in another tab/.test(document.getElementById('elsewhere')?.textContent || ''),
      null, { timeout: 20000 });
    assert.equal(await second.evaluate(() => typeof Module !== 'undefined' && !!Module.calledRun), false,
      'the second tab does not start the game before it is asked to');
    await second.screenshot({ path: path.join(shotDir, 'phone-open-elsewhere.png') });
    await second.getByText('PLAY HERE').click();
    await waitForFrames(second, 3);
    assert.equal(await stored(second, 'Cash'), base + 500, 'the second tab starts from what the first earned');
    assert.match(await cover(first), /playing Lane Rush in another tab now/);
    const stoppedAt = await first.evaluate(() => Number(Module._lanerush_frames()));
    await second.waitForTimeout(500);
    assert.equal(await first.evaluate(() => Number(Module._lanerush_frames())), stoppedAt, 'the first tab stopped');

    before = await confirmed(second);
    await earn(second, 300);
    await untilConfirmed(second, before);
    await second.close();

    // Back to the first tab: it takes the progress again, with both earnings.
    await first.getByText('PLAY HERE').click();
    await first.waitForLoadState();
    await waitForFrames(first, 3);
    assert.equal(await stored(first, 'Cash'), base + 800);
    assert.equal(await cover(first), '');
    await first.close();
    await context.close();
  });
}

test('a volume set on the settings screen reaches the database at once and survives a crashed tab', async () => {
  const { site, context } = await freshPhone();
  const page = await open(context, site.address, {
    initScript: () => {
      window.persistAsked = 0;
      const persist = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => { window.persistAsked++; return persist(); };
    },
  });
  await page.waitForTimeout(1000);
  // Where the screen files put them at 1280x720, scaled to the phone's screen.
  const at = async ([x, y]) => {
    const [w, h] = await page.evaluate(() => [innerWidth, innerHeight]);
    const scale = Math.min(w / 1280, h / 720);
    return [w / 2 + (x - 640) * scale, h / 2 + (y - 360) * scale];
  };
  // A finger held for a few frames, as the game reads a touch.
  const session = await context.newCDPSession(page);
  const tap = async ([x, y]) => {
    await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
    await waitForFrames(page, 2);
    await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await waitForFrames(page, 2);
  };
  await tap(await at([418, 490])); // SETTINGS
  await page.waitForTimeout(1000);
  await waitForFrames(page, 2);
  await page.screenshot({ path: path.join(shotDir, 'phone-settings.png') });
  const before = await confirmed(page);
  await tap(await at([520 + 0.2 * 380, 240])); // a fifth along the music bar
  const chosen = await storedFloat(page, 'music');
  assert.ok(chosen > 0.1 && chosen < 0.3, `the tap set the music to a fifth (${chosen})`);
  await untilConfirmed(page, before);
  assert.equal(await page.evaluate(() => window.persistAsked), 1, 'the first tap asked to keep the storage, once');

  const crashed = page.waitForEvent('crash', { timeout: 15000 });
  session.send('Page.crash').catch(() => {}); // answered by no one: the page is gone
  await crashed;
  await page.close().catch(() => {});
  const again = await open(context, site.address);
  const kept = await storedFloat(again, 'music');
  assert.ok(Math.abs(kept - chosen) < 1e-4, `the music volume came back (${kept}, set ${chosen})`);
  await again.close();
  await context.close();
});

// Stand-ins for a database that fails; the page's own open stays reachable.
const failures = {
  full: () => {
    window.realOpen = IDBFactory.prototype.open;
    window.storageFull = true;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.storageFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
      return put.apply(this, args);
    };
  },
  blocked: () => {
    window.realOpen = IDBFactory.prototype.open;
    window.databaseBlocked = true;
    IDBFactory.prototype.open = function (...args) {
      if (!window.databaseBlocked) return window.realOpen.apply(this, args);
      const request = {};
      setTimeout(() => request.onblocked && request.onblocked(new Event('blocked')), 10);
      return request;
    };
  },
  hung: () => {
    window.realOpen = IDBFactory.prototype.open;
    window.databaseHung = true;
    IDBFactory.prototype.open = function (...args) {
      return window.databaseHung ? {} : window.realOpen.apply(this, args);
    };
  },
};

test('storage full: the game plays on, says progress is not saved, and saves once there is room', async () => {
  const { site, context } = await freshPhone();
  const had = await playerWithProgress(context, site.address);
  const page = await open(context, site.address, { initScript: failures.full });
  assert.equal(await stored(page, 'Cash'), had, 'a full database still reads');
  await earn(page, 50);
  await untilLine(page, /not being saved: the browser's storage is full/);
  await waitForFrames(page, 3);
  await page.screenshot({ path: path.join(shotDir, 'phone-storage-full.png') });
  assert.equal(await inDatabase(page, 'Cash'), had);

  await page.evaluate(() => { window.storageFull = false; });
  await untilLine(page, /saved again/);
  assert.equal(await inDatabase(page, 'Cash'), had + 50, 'the retry saved the earning');
  await page.close();
  await context.close();
});

for (const [kind, said] of [['blocked', /another tab of the game holds/], ['hung', /does not answer/]]) {
  test(`a ${kind} database: the game starts, says so, and never writes over what is stored`, async () => {
    const { site, context } = await freshPhone();
    const had = await playerWithProgress(context, site.address);
    const page = await open(context, site.address, { initScript: failures[kind] });
    await untilLine(page, new RegExp('not being saved: .*' + said.source));
    await waitForFrames(page, 3);
    await page.screenshot({ path: path.join(shotDir, `phone-database-${kind}.png`) });
    await earn(page, 50); // played from a fresh start: this must not replace the stored progress

    await page.evaluate(() => { window.databaseBlocked = false; window.databaseHung = false; });
    await untilLine(page, /saved progress can be read again: reload/);
    assert.equal(await inDatabase(page, 'Cash'), had, 'the stored progress is as it was');
    await page.close();
    const reloaded = await open(context, site.address);
    assert.equal(await stored(reloaded, 'Cash'), had, 'a reload plays with it');
    await reloaded.close();
    await context.close();
  });
}

test('a version change from another tab: the game plays on and says why it no longer saves', async () => {
  const { site, context } = await freshPhone();
  const page = await open(context, site.address);
  // A newer page of the same address takes the database to its own version.
  const other = await context.newPage();
  await other.goto(site.address + 'manifest.webmanifest');
  await other.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/save', 22);
    request.onsuccess = () => resolve();
    request.onerror = () => reject(request.error);
  }));
  await untilLine(page, /not being saved: another tab of the game is changing/);
  await earn(page, 50);
  await untilLine(page, /not being saved: a newer version of the game holds/);
  await waitForFrames(page, 3);
});

async function untilKeptOffline(page) {
  await page.waitForFunction(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return !!(registration && registration.active && navigator.serviceWorker.controller);
  }, null, { timeout: 30000, polling: 200 });
}

test('installable, and a second visit plays with the network gone', async () => {
  const { site, context } = await freshPhone();
  const page = await open(context, site.address);
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel=manifest]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.deepEqual(manifest.icons.filter((i) => i.type === 'image/png').map((i) => i.sizes), ['192x192', '512x512']);
  for (const icon of manifest.icons) {
    assert.equal((await context.request.get(site.address + icon.src)).status(), 200, icon.src);
  }
  await untilKeptOffline(page);
  await page.close();

  site.goOffline();
  const offline = await open(context, site.address);
  await offline.goto(site.address + '?mode=one-way&control=buttons&seed=7');
  await offline.waitForFunction(
    () => Module.calledRun && Module.ccall('lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 2]) !== 0,
    null, { timeout: 30000, polling: 100 });
  await offline.screenshot({ path: path.join(shotDir, 'phone-offline-run.png') });
  await offline.close();
  await context.close();
});

test('a new build replaces the old one whole, and the progress stays', async () => {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'lanerush-build-'));
  fs.cpSync(webDir, copy, { recursive: true });
  const { site, context } = await freshPhone(copy);
  const page = await open(context, site.address);
  await untilKeptOffline(page);
  await page.close();
  const had = await playerWithProgress(context, site.address);

  // The next build: its page, script and service worker all differ.
  const edit = (name, change) => fs.writeFileSync(path.join(copy, name), change(fs.readFileSync(path.join(copy, name), 'utf8')));
  edit('index.html', (text) => text.replace('<title>', '<meta name="build-mark" content="next"><title>'));
  edit('index.js', (text) => text + '\nModule.buildMark = "next";\n');
  edit('service-worker.js', (text) => text.replace(/const build = '([^']*)'/, "const build = '$1-next'"));

  const next = await context.newPage();
  next.on('pageerror', (error) => errors.push(error.message));
  await next.goto(site.address);
  // A page in the middle of changing builds may never answer: ask again.
  const within = (promise, fallback) => Promise.race([
    promise.catch(() => fallback), new Promise((resolve) => setTimeout(() => resolve(fallback), 3000))]);
  const marks = () => next.evaluate(() => [
    !!document.querySelector('meta[name=build-mark]'), typeof Module !== 'undefined' && Module.buildMark === 'next']);
  // The visit finds the new build; it takes over before a game starts, or
  // waits for the next visit when the game had started already.
  const until = Date.now() + 40000;
  for (;;) {
    await next.waitForLoadState('load', { timeout: 5000 }).catch(() => {});
    const [newPage, newScript] = await within(marks(), [false, false]);
    if (newPage && newScript) break;
    assert.ok(Date.now() < until, 'the new build took over in time');
    // Found only after this page's game started: the next visit takes it.
    const waiting = await within(next.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return !!(registration && registration.waiting) && typeof Module !== 'undefined' && !!Module.calledRun;
    }), false);
    // The page may load itself again as the new build takes over: wait for no load.
    if (waiting) await next.reload({ waitUntil: 'commit' }).catch(() => {});
    else await next.waitForTimeout(200);
  }
  await waitForFrames(next, 3);
  assert.equal(...await marks(), 'the page and its script come from one build');
  assert.deepEqual(await marks(), [true, true], 'the new build took over');
  assert.equal(await stored(next, 'Cash'), had);
  const caches = await next.evaluate(() => caches.keys());
  assert.equal(caches.length, 1, `the old build's cache is gone (${caches})`);
  await next.close();
  await context.close();
  fs.rmSync(copy, { recursive: true, force: true });
});

test('the loading bar fills with the bytes on a slow link, and a failed download offers to try again', async () => {
  // Without the service worker, which would fetch the build beside the page at full speed.
  const { site, context } = await freshPhone(webDir, { serviceWorkers: 'block' });
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  // Every width the bar took and every word under it, as they came.
  await page.addInitScript(() => {
    window.loadingSeen = [];
    document.addEventListener('DOMContentLoaded', () => {
      const bar = document.querySelector('#loading > div');
      const text = document.getElementById('status-text');
      new MutationObserver(() => window.loadingSeen.push([parseFloat(bar.style.width) || 0, text.textContent]))
        .observe(document.getElementById('status'), { subtree: true, attributes: true, childList: true, characterData: true });
    });
  });
  const session = await context.newCDPSession(page);
  await session.send('Network.enable');
  // About 8 Mbit/s: a few seconds for the build, long enough to watch it fill.
  await session.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 1024 * 1024, uploadThroughput: 256 * 1024 });
  await page.goto(site.address);
  await waitForFrames(page, 3);
  const seen = await page.evaluate(() => window.loadingSeen);
  const widths = seen.map(([w]) => w);
  const between = new Set(widths.filter((w) => w > 0 && w < 100).map(Math.round));
  assert.ok(between.size >= 5, `the bar took many widths on the way (${[...between]})`);
  assert.ok(widths.every((w, i) => i === 0 || w >= widths[i - 1]), 'the bar never goes back');
  assert.ok(seen.some(([w, t]) => w === 100 && t === 'Starting…'), 'all fetched, it says Starting…');
  assert.equal(await page.evaluate(() => document.getElementById('status-text').textContent), '');
  await page.close();

  const fresh = await browser.newContext({ ...phone, serviceWorkers: 'block' });
  contexts.push(fresh);
  site.failing = 'index.wasm';
  const failed = await fresh.newPage();
  await failed.goto(site.address);
  await failed.getByText('could not be downloaded').waitFor({ timeout: 20000 });
  await failed.screenshot({ path: path.join(shotDir, 'phone-download-failed.png') });
  site.failing = '';
  await failed.getByText('TRY AGAIN').click();
  await waitForFrames(failed, 3);
  await fresh.close();
  await context.close();
});

test('no unexpected script error on any page', () => {
  assert.deepEqual(errors, []);
});
