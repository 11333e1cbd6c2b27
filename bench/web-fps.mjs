// The browser build's frame rate and first frame on an emulated phone (touch,
// 844x390 CSS px) at each pixel ratio, against a trivial WebGL 2 page at the
// same size and ratio that clears and draws one triangle a frame. The two
// take turns RUNS times per ratio, so a busy machine weighs on both alike;
// one JSON line per ratio with the medians:
//   {"bench":"web-fps","ratio":3,"game_fps":...,"trivial_fps":...,"fps_share":...,
//    "game_first_frame_ms":...,"trivial_first_frame_ms":...,"first_frame_times":...}
// fps_share is game_fps / trivial_fps and first_frame_times the game's first
// frame over the trivial page's, each taken run by run.
//   LANERUSH_WEB_DIR  the built page (build/web)
//   RUNS (3), BENCH_SECONDS of frames a run (5), RATIOS ("2.625 3")
import { chromium } from 'playwright-core';
import { findChromium, serveFolder } from './site.mjs';

const webDir = process.env.LANERUSH_WEB_DIR;
const runs = Number(process.env.RUNS || 3);
const seconds = Number(process.env.BENCH_SECONDS || 5);
const ratios = (process.env.RATIOS || '2.625 3').split(/\s+/).filter(Boolean).map(Number);
const viewport = { width: 844, height: 390 };

const trivialPage = `<!doctype html><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden;background:#000}canvas{display:block;width:100vw;height:100vh}</style>
<canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = Math.round(innerWidth * devicePixelRatio); c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext('webgl2');
const shader = (type, text) => { const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; };
const p = gl.createProgram();
gl.attachShader(p, shader(gl.VERTEX_SHADER, '#version 300 es\\nin vec2 a; void main(){ gl_Position = vec4(a, 0, 1); }'));
gl.attachShader(p, shader(gl.FRAGMENT_SHADER, '#version 300 es\\nprecision mediump float; out vec4 o; void main(){ o = vec4(1, .5, 0, 1); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
window.framesDrawn = 0;
function frame() {
  gl.viewport(0, 0, c.width, c.height); gl.clearColor(0, 0, .3, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLES, 0, 3);
  if (window.framesDrawn++ === 0) window.firstFrameMs = performance.now();
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>`;


const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// Frames a second over `seconds`, counted by `count` in the page.
async function rate(page, count) {
  const start = await page.evaluate(count);
  const from = Date.now();
  await page.waitForTimeout(seconds * 1000);
  return ((await page.evaluate(count)) - start) / ((Date.now() - from) / 1000);
}

async function trivial(browser, ratio, address) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(address + 'trivial.html');
  await page.waitForFunction(() => window.firstFrameMs !== undefined, null, { polling: 'raf' });
  const firstFrameMs = await page.evaluate(() => window.firstFrameMs);
  const fps = await rate(page, () => window.framesDrawn);
  await context.close();
  return { fps, firstFrameMs };
}

async function game(browser, ratio, address) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(address + '?mode=one-way&control=buttons&seed=7' + (process.env.GAME_QUERY || ''));
  await page.waitForFunction(
    () => typeof Module !== 'undefined' && Module.calledRun && Number(Module._lanerush_frames()) >= 1,
    null, { timeout: 60000, polling: 'raf' });
  const firstFrameMs = await page.evaluate(() => performance.now());
  await page.waitForTimeout(2000); // the run under way
  const fps = await rate(page, () => Number(Module._lanerush_frames()));
  await context.close();
  return { fps, firstFrameMs };
}

const server = await serveFolder(() => webDir, {
  route(name, request, response) {
    if (name !== '/trivial.html') return false;
    response.writeHead(200, { 'Content-Type': 'text/html' }).end(trivialPage);
    return true;
  },
});
const address = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync',
         '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
try {
  for (const ratio of ratios) {
    const rounds = [];
    for (let i = 0; i < runs; i++) {
      const base = await trivial(browser, ratio, address);
      const run = await game(browser, ratio, address);
      rounds.push({ base, run });
    }
    console.log(JSON.stringify({
      bench: 'web-fps', ratio, runs,
      game_fps: +median(rounds.map((r) => r.run.fps)).toFixed(1),
      trivial_fps: +median(rounds.map((r) => r.base.fps)).toFixed(1),
      fps_share: +median(rounds.map((r) => r.run.fps / r.base.fps)).toFixed(2),
      game_first_frame_ms: Math.round(median(rounds.map((r) => r.run.firstFrameMs))),
      trivial_first_frame_ms: Math.round(median(rounds.map((r) => r.base.firstFrameMs))),
      first_frame_times: +median(rounds.map((r) => r.run.firstFrameMs / r.base.firstFrameMs)).toFixed(2),
    }));
  }
} finally {
  await browser.close();
  server.close();
}
