// The browser build in the machine's Chromium: the page draws the menu and a
// run, fingers press the on-screen controls, a motion event steers, a hidden
// page pauses and saves, and progress survives a reload.
//   LANERUSH_WEB_DIR   the built page (build/web)
//   LANERUSH_SHOT_DIR  where the screenshots go (build/web-test/shots)
//   CHROMIUM           the browser (chromium on PATH)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { findChromium, frames, serveFolder, tap, touch, waitForFrames } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.LANERUSH_WEB_DIR || path.join(root, 'build/web');
const shotDir = process.env.LANERUSH_SHOT_DIR || path.join(root, 'build/web-test/shots');
const width = 1280;
const height = 720;

// Where the controls are on a 1280x720 screen, from their screen files
// (gameplay_driving.json, main_menu.json), in pixels from the top left.
const controls = {
  play: [640, 370],
  settings: [418, 490],
  musicBarStart: 520,
  musicBarEnd: 900,
  musicBarY: 240,
  gas: [1185, 605],
  brake: [1020, 625],
  left: [95, 615],
  right: [255, 615],
};

let server;
let browser;
let context;
let address;

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `no page in ${webDir}: run scripts/web`);
  fs.mkdirSync(shotDir, { recursive: true });
  server = await serveFolder(() => webDir);
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           // WebGL 2 without a graphics card.
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  // One context for every test: the browser's database lives as long as it.
  context = await browser.newContext({ viewport: { width, height }, hasTouch: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

const errors = [];

// The rules keep real time whatever the frame rate (a few frames a second
// under the software renderer), so the test waits in seconds, then for a
// frame or two to show what happened.
async function settle(page, ms) {
  await page.waitForTimeout(ms);
  await waitForFrames(page, 2);
}

async function openGame(query = '') {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address + query);
  await waitForFrames(page, 5);
  await settle(page, 1000);
  return page;
}

async function openRun(query) {
  const page = await openGame(query);
  await page.waitForFunction(
    () => Module.ccall('lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 2]) !== 0,
    null, { timeout: 15000, polling: 100 });
  return page;
}

function call(page, name, returns, types, args) {
  return page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, returns, types, args]);
}

// The page's tests read the world through the game's exported calls.
const carAt = async (page) => ({
  x: await call(page, 'lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 0]),
  z: await call(page, 'lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 2]),
});

// The share of pixels of each kind inside each rectangle of a screenshot.
async function share(page, name, regions) {
  const png = await page.screenshot({ path: path.join(shotDir, name) });
  return page.evaluate(async ([data, wanted]) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const draw = canvas.getContext('2d');
    draw.drawImage(bitmap, 0, 0);
    const kinds = {
      green: (r, g, b) => g > 150 && g > r + 60 && g > b + 40,
      darkGreen: (r, g, b) => g > 70 && g > r + 35 && g > b + 20,
      yellow: (r, g, b) => r > 200 && g > 150 && b < 110,
      navy: (r, g, b) => b > r + 10 && b < 110 && r < 60,
      asphalt: (r, g, b) => Math.abs(r - g) < 16 && Math.abs(g - b) < 20 && r > 40 && r < 150,
      sky: (r, g, b) => b > 180 && b > r + 15,
    };
    return wanted.map(([x0, y0, x1, y1, kind]) => {
      const pixels = draw.getImageData(x0, y0, x1 - x0, y1 - y0).data;
      let hits = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        if (kinds[kind](pixels[i], pixels[i + 1], pixels[i + 2])) hits++;
      }
      return hits / (pixels.length / 4);
    });
  }, [png.toString('base64'), regions]);
}

const now = (page) => page.evaluate(() => performance.now() / 1000);

// The car's forward speed in metres a second, over a second.
async function forwardSpeed(page) {
  const from = await carAt(page);
  const start = await now(page);
  await settle(page, 1000);
  const to = await carAt(page);
  return (to.z - from.z) / ((await now(page)) - start);
}

// Hidden as when the player switches apps or locks the phone.
async function hide(page) {
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

test('the page draws the main menu', async () => {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(address);
  await page.waitForFunction(
    () => typeof Module !== 'undefined' && Module.calledRun && Number(Module._lanerush_frames()) >= 1,
    null, { timeout: 60000, polling: 'raf' });
  const opened = await page.evaluate(() => performance.now());
  await settle(page, 1000);
  const [play, title, corner] = await share(page, 'main-menu.png', [
    [480, 330, 800, 410, 'green'],  // the PLAY button
    [340, 120, 940, 210, 'yellow'], // the title
    [0, 100, 200, 250, 'navy'],     // the background
  ]);
  assert.ok(play > 0.6, `PLAY is green (${play})`);
  assert.ok(title > 0.1, `the title is yellow (${title})`);
  assert.ok(corner > 0.9, `the background is dark blue (${corner})`);
  const seconds = await page.evaluate(() => Module._lanerush_first_frame_seconds());
  assert.ok(seconds > 0, 'the game timed its first frame');
  console.log(`first frame ${Math.round(opened)} ms after the page was asked for, ` +
              `${Math.round(seconds * 1000)} ms of it after the game's main() started`);
  await page.close();
});

test('the page draws a run', async () => {
  const page = await openGame('?mode=one-way&control=buttons&seed=7');
  const [road, sky, gas] = await share(page, 'run.png', [
    [560, 420, 720, 520, 'asphalt'],
    [0, 20, 1280, 120, 'sky'],
    [1130, 530, 1240, 680, 'darkGreen'],
  ]);
  assert.ok(road > 0.5, `the road is drawn (${road})`);
  assert.ok(sky > 0.3, `the sky is drawn (${sky})`);
  assert.ok(gas > 0.3, `the GAS pedal is drawn (${gas})`);

  await hide(page);
  await settle(page, 1000);
  const [resume] = await share(page, 'run-paused-when-hidden.png', [[480, 225, 800, 280, 'green']]);
  assert.ok(resume > 0.6, `a hidden page pauses the run: RESUME shows (${resume})`);
  await page.close();
});

test('two fingers drive at once: GAS with steering, BRAKE with steering; hiding the page pauses', async () => {
  const page = await openRun('?mode=one-way&control=buttons&seed=7');

  const start = await carAt(page);
  await touch(page, 'touchStart', [controls.brake, controls.left]);
  await settle(page, 1500);
  const braking = await forwardSpeed(page);
  await touch(page, 'touchEnd', []);
  await settle(page, 1000);
  const leftward = await carAt(page);
  assert.ok(leftward.x < start.x - 1, `the car went left: x ${start.x} -> ${leftward.x}`);

  await touch(page, 'touchStart', [controls.gas, controls.right]);
  await settle(page, 1500);
  const accelerating = await forwardSpeed(page);
  await share(page, 'run-gas-and-right.png', []);
  await touch(page, 'touchEnd', []);
  await settle(page, 1000);
  const rightward = await carAt(page);
  assert.ok(rightward.x > leftward.x + 1, `the car went right: x ${leftward.x} -> ${rightward.x}`);
  assert.ok(accelerating > braking + 1, `GAS drives faster than BRAKE (${accelerating} > ${braking} m/s)`);

  await hide(page);
  await settle(page, 500);
  const paused = await forwardSpeed(page);
  assert.equal(paused, 0, 'a hidden page stops the run');
  await share(page, 'run-paused-when-hidden.png', []);
  await page.close();
});

// Chromium takes the focus from a page as it opens it, and a phone's browser
// does for its own bar or a permission prompt: the page is still on screen.
test('a page that loses the focus but stays on screen keeps the run going', async () => {
  const page = await openRun('?mode=one-way&control=buttons&seed=7');
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await settle(page, 500);
  const speed = await forwardSpeed(page);
  assert.ok(speed > 1, `the car drives on after the page lost the focus (${speed} m/s)`);
  await page.close();
});

test('a motion event tilts the phone and steers the car', async () => {
  const page = await openRun('?mode=one-way&control=tilt&seed=7');
  // The screen's right edge dips 30 degrees: the browser reports the push
  // that holds the phone up, half a g to the left.
  const lean = (x) => page.evaluate((ax) => {
    clearInterval(window.leaning);
    const send = () => window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: ax, y: 0, z: 8.5 }, interval: 16,
    }));
    send();
    window.leaning = setInterval(send, 16);
  }, x);
  const start = await carAt(page);
  await lean(-9.80665 / 2);
  await settle(page, 2000);
  const tilt = await call(page, 'lanerush_tilt', 'number', [], []);
  assert.ok(Math.abs(tilt - 0.5) < 0.01, `the engine reads half a g to the right (${tilt})`);
  const right = await carAt(page);
  assert.ok(right.x > start.x + 0.5, `leaning right steers right: x ${start.x} -> ${right.x}`);

  await lean(9.80665 / 2);
  await settle(page, 3000);
  const left = await carAt(page);
  assert.ok(left.x < right.x - 0.5, `leaning left steers left: x ${right.x} -> ${left.x}`);
  await share(page, 'run-tilted.png', []);
  await page.close();
});

test('progress survives a reload: the music volume set on the settings screen', async () => {
  const page = await openGame();
  await tap(page, controls.settings);
  await settle(page, 1000);
  const at = controls.musicBarStart + 0.2 * (controls.musicBarEnd - controls.musicBarStart);
  await tap(page, [at, controls.musicBarY]);
  const chosen = await call(page, 'lanerush_stored_float', 'number', ['string'], ['music']);
  assert.ok(chosen > 0.1 && chosen < 0.3, `the tap set the music to a fifth (${chosen})`);

  // Hiding the page saves, and the page copies the file to the browser's database.
  await hide(page);
  await page.waitForFunction(() => Module.lanerushCopies > 0, null, { timeout: 20000 });
  await page.reload();
  await waitForFrames(page, 5);
  const kept = await call(page, 'lanerush_stored_float', 'number', ['string'], ['music']);
  assert.ok(Math.abs(kept - chosen) < 1e-4, `the music volume came back (${kept}, set ${chosen})`);

  await tap(page, controls.settings);
  await settle(page, 1000);
  const y = controls.musicBarY;
  const [filled, empty] = await share(page, 'settings-after-reload.png', [
    [controls.musicBarStart + 10, y - 5, at - 30, y + 5, 'yellow'],
    [at + 40, y - 5, controls.musicBarEnd - 10, y + 5, 'yellow'],
  ]);
  assert.ok(filled > 0.8, `the bar is filled up to the tap (${filled})`);
  assert.ok(empty < 0.05, `and empty past it (${empty})`);
  await page.close();
});

test('no script error on any page', () => {
  assert.deepEqual(errors, []);
});
