// The browser build on a phone: Chromium emulating a touch screen of 844x390
// CSS px at pixel ratio 3. Held upright the page is covered and pauses the
// run; a thumb slides from one steering pad to the other; tilt without a
// sensor steers by the buttons; a lost WebGL context pauses the run and the
// game draws again once it is back.
//   LANERUSH_WEB_DIR   the built page (build/web)
//   LANERUSH_SHOT_DIR  where the screenshots go (build/web-test/shots)
//   CHROMIUM           the browser (chromium on PATH)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { cdpSession, findChromium, frames, serveFolder, tap, touch, waitForFrames } from './site.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const webDir = process.env.LANERUSH_WEB_DIR || path.join(root, 'build/web');
const shotDir = process.env.LANERUSH_SHOT_DIR || path.join(root, 'build/web-test/shots');
const landscape = { width: 844, height: 390 };
const upright = { width: 390, height: 844 };
const ratio = 3;

let server;
let browser;
let context;
let address;
const errors = [];

before(async () => {
  assert.ok(fs.existsSync(path.join(webDir, 'index.html')), `no page in ${webDir}: run scripts/web`);
  fs.mkdirSync(shotDir, { recursive: true });
  server = await serveFolder(() => webDir);
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync',
           '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  context = await browser.newContext({
    viewport: landscape, deviceScaleFactor: ratio, isMobile: true, hasTouch: true,
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The rules keep real time whatever the frame rate: wait in seconds, then
// for a frame or two to show what happened.
async function settle(page, ms) {
  await page.waitForTimeout(ms);
  await waitForFrames(page, 2);
}

async function openPage(query = '') {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  await page.setViewportSize(landscape);
  await page.goto(address + query);
  await waitForFrames(page, 5);
  return page;
}

async function openRun(query) {
  const page = await openPage(query);
  await page.waitForFunction(
    () => Module.ccall('lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 2]) !== 0,
    null, { timeout: 15000, polling: 100 });
  await settle(page, 500);
  return page;
}

const carX = (page) => page.evaluate(
  () => Module.ccall('lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 0]));
const carZ = (page) => page.evaluate(
  () => Module.ccall('lanerush_tagged_position', 'number', ['string', 'number'], ['Player', 2]));
const covered = (page) => page.evaluate(() => Module._lanerush_covered());
const label = (page, name) => page.evaluate(
  (n) => Module.ccall('lanerush_label', 'string', ['string'], [n]), name);

// The controls a finger can press now, from the game's own layout, in CSS px
// from the top left.
async function controls(page) {
  return page.evaluate(() => {
    const scale = window.devicePixelRatio;
    const height = document.getElementById('canvas').height;
    const css = (r) => ({
      left: r[0] / scale, right: r[2] / scale, top: (height - r[3]) / scale, bottom: (height - r[1]) / scale,
    });
    return JSON.parse(Module.ccall('lanerush_controls', 'string', [], [])).map((c) => ({
      name: c.name, label: c.label, ...css(c.rect), touch: css(c.touch),
    }));
  });
}

async function centreOf(page, name) {
  const found = (await controls(page)).find((c) => c.name === name);
  assert.ok(found, `${name} can be pressed`);
  return [(found.left + found.right) / 2, (found.top + found.bottom) / 2];
}

// Polls the car's sideways position until it has moved past `beyond` in
// the direction's sign, or the time is up.
async function waitForCar(page, direction, from, metres = 0.5, timeout = 8000) {
  await page.waitForFunction(
    ([d, f, m]) => d * (Module.ccall('lanerush_tagged_position', 'number', ['string', 'number'],
                                    ['Player', 0]) - f) > m,
    [direction, from, metres], { timeout, polling: 100 });
}

async function pausedFor(page, ms) {
  const from = await carZ(page);
  await settle(page, ms);
  return (await carZ(page)) === from;
}

test('held upright the page is covered: the cover takes the tap, the run pauses and stays paused', async () => {
  const page = await openRun('?mode=one-way&control=buttons&seed=7');
  const gas = await centreOf(page, 'Accelerate');
  assert.equal(await covered(page), 0);
  assert.ok(!(await pausedFor(page, 500)), 'the run drives before the phone is turned');

  await page.setViewportSize(upright);
  await page.waitForFunction(() => Module._lanerush_covered() === 1, null, { timeout: 10000, polling: 50 });
  const cover = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display);
  assert.equal(cover, 'flex', 'the notice shows');
  const reached = await page.evaluate(() => {
    window.canvasTouches = 0;
    document.getElementById('canvas').addEventListener('touchstart', () => window.canvasTouches++);
    return document.elementFromPoint(195, 600).id;
  });
  assert.equal(reached, 'turn', 'the notice lies over the game');
  const before = await page.evaluate(() => Number(Module._lanerush_frames()));
  await touch(page, 'touchStart', [[195, 600]]);
  await touch(page, 'touchEnd', []);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.canvasTouches), 0, 'no touch reached the game');
  assert.equal(await page.evaluate(() => Number(Module._lanerush_frames())), before,
               'nothing is drawn behind the cover');
  await page.screenshot({ path: path.join(shotDir, 'phone-upright.png') });

  await page.setViewportSize(landscape);
  await page.waitForFunction(() => Module._lanerush_covered() === 0, null, { timeout: 10000, polling: 50 });
  assert.ok(await pausedFor(page, 1000), 'turned sideways again, the run waits for the player');
  // GAS does nothing while paused; RESUME goes on.
  await tap(page, gas);
  assert.ok(await pausedFor(page, 500), 'still paused');
  await page.screenshot({ path: path.join(shotDir, 'phone-paused-after-upright.png') });
  await tap(page, await centreOf(page, 'Resume'));
  await settle(page, 1500);
  assert.ok(!(await pausedFor(page, 500)), 'RESUME drives on');
  await page.close();
});

test('a thumb that slides from the left pad onto the right one steers right', async () => {
  const page = await openRun('?mode=one-way&control=buttons&seed=7');
  const left = await centreOf(page, 'Left');
  const right = await centreOf(page, 'Right');
  const start = await carX(page);
  await touch(page, 'touchStart', [left]);
  await waitForCar(page, -1, start);
  const leftmost = await carX(page);
  await touch(page, 'touchMove', [[(left[0] + right[0]) / 2, left[1]]]);
  await touch(page, 'touchMove', [right]);
  await waitForCar(page, +1, leftmost);
  await touch(page, 'touchEnd', []);
  await page.screenshot({ path: path.join(shotDir, 'phone-run.png') });
  await page.close();
});

test('tilt without a motion sensor says so and steers by the buttons', async () => {
  const page = await openRun('?mode=one-way&control=tilt&seed=7');
  await page.waitForFunction(
    () => Module.ccall('lanerush_label', 'string', ['string'], ['Tilt Hint']).startsWith('No motion sensor'),
    null, { timeout: 10000, polling: 100 });
  assert.equal(await label(page, 'Tilt Hint'), 'No motion sensor: steer with the buttons');
  const right = await centreOf(page, 'Right');
  const start = await carX(page);
  await touch(page, 'touchStart', [right]);
  await waitForCar(page, +1, start);
  await touch(page, 'touchEnd', []);
  await page.screenshot({ path: path.join(shotDir, 'phone-tilt-without-sensor.png') });
  await page.close();
});

test('a lost WebGL context pauses the run; once it is back the game draws again', async () => {
  const page = await openRun('?mode=one-way&control=buttons&seed=7');
  await page.evaluate(() => {
    window.loseContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
    window.loseContext.loseContext();
  });
  await page.waitForFunction(() => Module._lanerush_covered() === 1, null, { timeout: 10000, polling: 50 });
  const lostAt = await frames(page);
  await page.waitForTimeout(500);
  assert.equal(await frames(page), lostAt, 'nothing is drawn without a context');

  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForFunction(() => Module._lanerush_covered() === 0, null, { timeout: 10000, polling: 50 });
  await waitForFrames(page, 3);
  assert.ok(await pausedFor(page, 1000), 'the run waits for the player');
  const png = await page.screenshot({ path: path.join(shotDir, 'phone-after-context-loss.png') });
  // The road and the pause panel are drawn: the middle of the screen is not black.
  const lit = await page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const draw = canvas.getContext('2d');
    draw.drawImage(bitmap, 0, 0);
    const pixels = draw.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let bright = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 90) bright++;
    return bright / (pixels.length / 4);
  }, png.toString('base64'));
  assert.ok(lit > 0.5, `the game is drawn again (${lit} of the screen lit)`);
  await tap(page, await centreOf(page, 'Resume'));
  await settle(page, 1500);
  assert.ok(!(await pausedFor(page, 500)), 'RESUME drives on');
  await page.close();
});

// A phone held sideways with its notch on the left and its home indicator
// below, as the browser reports them to the page.
const insets = { top: 0, left: 47, right: 47, bottom: 21 };

async function openWithInsets(query) {
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  const session = await cdpSession(page);
  await session.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await page.setViewportSize(landscape);
  await page.goto(address + query);
  await waitForFrames(page, 5);
  await settle(page, 1000);
  return page;
}

function outsideInsets(list) {
  return list.filter((c) => c.left < insets.left - 0.5 || c.top < insets.top - 0.5 ||
                            c.right > landscape.width - insets.right + 0.5 ||
                            c.bottom > landscape.height - insets.bottom + 0.5);
}

const side = (r) => Math.min(r.right - r.left, r.bottom - r.top);
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// Each control is drawn inside the insets and takes touches over at least a
// finger's width, apart from every other control's.
async function checkControls(page, name) {
  const list = await controls(page);
  assert.ok(list.length > 3, `${name} has controls (${list.length})`);
  assert.deepEqual(outsideInsets(list).map((c) => c.name), [], `${name}: controls outside the insets`);
  assert.deepEqual(list.filter((c) => side(c.touch) < 48 - 0.01).map((c) => `${c.name} ${side(c.touch)}`), [],
                   `${name}: touch targets under 48 CSS px`);
  const crowded = [];
  for (let i = 0; i < list.length; i++) {
    for (let j = i + 1; j < list.length; j++) {
      if (overlap(list[i].touch, list[j].touch)) crowded.push(`${list[i].name} and ${list[j].name}`);
    }
  }
  assert.deepEqual(crowded, [], `${name}: touch targets on one another`);
  const drawn = Math.min(...list.map(side));
  console.log(`${name}: ${list.length} controls inside the insets, each taking touches over 48 CSS px ` +
              `or more; the smallest drawn side ${drawn.toFixed(1)} CSS px`);
  await page.screenshot({ path: path.join(shotDir, `phone-${name}-with-insets.png`) });
}

test('with a notch and a home indicator every control of the menus and a run lies inside them, a finger wide', async () => {
  const screens = [
    ['main-menu', ''],
    ['garage', '?scene=Garage'],
    ['modes', '?scene=GameModeSelection'],
    ['run', '?mode=one-way&control=buttons&seed=7'],
  ];
  for (const [name, query] of screens) {
    const page = await openWithInsets(query);
    await checkControls(page, name);
    if (name === 'main-menu') {
      await tap(page, await centreOf(page, 'Settings'));
      await settle(page, 800);
      await checkControls(page, 'settings');
    }
    if (name === 'run') {
      await tap(page, await centreOf(page, 'Pause'));
      await settle(page, 800);
      await checkControls(page, 'pause');
    }
    await page.close();
  }
});

test('the page asks for full screen once, however many events a tap sends', async () => {
  const page = await openPage();
  await tap(page, [420, 40]);
  await tap(page, [420, 40]);
  assert.equal(await page.evaluate(() => Module.lanerushFullscreenRequests), 1);
  await page.close();
});

test('no script error on any phone page', () => {
  assert.deepEqual(errors, []);
});
