// Figures of the web build in headless Chromium on this machine, printed as one JSON object:
//   download    bytes that a first visit fetches (page, program, icons and the service
//               worker's own fetches), as the server sent them (gzip), and the same files
//               compressed with brotli as a static host could serve them;
//   firstFrame  milliseconds from navigation to the first drawn frame, for the game and for a
//               blank WebGL 2 page that only clears, median of eleven fresh visits each
//               (taken in turns, so that a slow moment of the machine falls on both), and
//               where the game's time goes: the moments the page and the program mark on the
//               performance timeline ("qt:" marks), each step the median time since the mark
//               before it;
//   frames      milliseconds per frame over 600 frames of stage 1 with a roll every second:
//               the interval between frames and the work of each (update and draw calls),
//               median, 99th percentile and worst;
//   targets     each figure against what it should reach.
//
//   node bench/web_bench.mjs [SITE_DIR]     (after `npm ci` in tests/e2e)
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { serve } from '../scripts/serve_web.mjs';
import { PHONE, SITE_DIR, launch, swipeBoard, tap, waitState } from '../tests/e2e/harness.mjs';

const site = path.resolve(process.argv[2] || SITE_DIR);
const VISITS = 11;
const FRAMES = 600;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const round = (x) => Math.round(x * 10) / 10;
// The nearest-rank percentile: the smallest value that `p` per cent of the values do not
// exceed.
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.max(0, Math.ceil((p / 100) * s.length) - 1)];
};

// What each step of the game's start-up covers, by the mark that ends it.
const STEPS = {
  page: 'navigation to the page\'s first script (HTML, style)',
  'page-context': 'the WebGL 2 context made by the page, while the program downloads',
  script: 'the program\'s script downloaded and run',
  wasm: 'the WebAssembly downloaded, compiled and instantiated',
  main: 'the runtime set up, main entered',
  context: 'the program has its WebGL 2 context',
  renderer: 'the renderer made: meshes uploaded, shaders sent to be compiled and linked',
  assets: 'shared assets (templates, materials, sounds)',
  stages: 'stage files parsed',
  scene: 'the first scene built',
  update: 'the first frame updated',
  frame: 'the first frame drawn (waiting for the shaders it uses to be built)',
};

// The blank page: a WebGL 2 context that clears once, timed as the game times its first frame:
// drawn as soon as its script runs, not at the next display callback, as the game draws its first.
const blankDir = fs.mkdtempSync(path.join(os.tmpdir(), 'qt-blank-'));
fs.writeFileSync(path.join(blankDir, 'index.html'), `<!doctype html>
<html><head><meta name="viewport" content="width=device-width, initial-scale=1">
<style>html,body{margin:0;height:100%;overflow:hidden}
canvas{display:block;width:100vw;height:100dvh}</style>
</head><body><canvas id="canvas"></canvas><script>
const canvas = document.getElementById('canvas');
canvas.width = Math.round(canvas.clientWidth * Math.min(devicePixelRatio, 2));
canvas.height = Math.round(canvas.clientHeight * Math.min(devicePixelRatio, 2));
const gl = canvas.getContext('webgl2', { alpha: false, antialias: false });
gl.clearColor(0.5, 0.7, 1, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
window.firstFrameAt = performance.now();
</script></body></html>`);

async function download(browser, url, sent) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  sent.length = 0;
  await page.goto(url);
  await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller)
      await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r));
  });
  await page.waitForTimeout(500);  // anything the page asks for late
  await context.close();
  const files = {};
  for (const { pathname, status, bytes } of sent) {
    const f = (files[pathname] ||= { requests: 0, bytes: 0, statuses: [] });
    f.requests++;
    f.bytes += bytes;
    f.statuses.push(status);
  }
  let brotli = 0;
  for (const [pathname, f] of Object.entries(files)) {
    if (!f.statuses.includes(200)) continue;
    const file = path.join(site, pathname === '/' ? 'index.html' : pathname);
    const raw = fs.readFileSync(file);
    const compressible = !/\.png$/.test(file);
    brotli += compressible ? zlib.brotliCompressSync(raw, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length : raw.length;
  }
  const gzip = Object.values(files).reduce((n, f) => n + f.bytes, 0);
  return { gzipBytes: gzip, brotliBytes: brotli, files };
}

// The first frame's time and the page's "qt:" marks, ms since navigation, in time order.
async function firstFrame(browser, url, read) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(read, null, { polling: 'raf', timeout: 30000 });
  const at = await page.evaluate(read);
  const marks = await page.evaluate(() => performance.getEntriesByType('mark')
    .filter((m) => m.name.startsWith('qt:'))
    .map((m) => ({ name: m.name.slice(3), at: m.startTime })));
  await context.close();
  return { at, marks };
}

// Per step, the median over the visits of its mark's time and of the time since the mark
// before it (or since navigation).
function profile(visits) {
  const steps = {};
  for (const marks of visits) {
    let before = 0;
    for (const { name, at } of [...marks].sort((a, b) => a.at - b.at)) {
      const s = (steps[name] ||= { at: [], took: [] });
      s.at.push(at);
      s.took.push(at - before);
      before = at;
    }
  }
  const out = {};
  for (const [name, s] of Object.entries(steps).sort((a, b) => median(a[1].at) - median(b[1].at)))
    out[name] = { atMs: round(median(s.at)), tookMs: round(median(s.took)),
                  what: STEPS[name] || '' };
  return out;
}

async function frameTimes(browser, url) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  await page.goto(`${url}?stage=1`);
  const start = await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
                                { what: 'stage 1' });
  // Stage 1 opens with its tutorial, which holds the piece: closed, so that the swipes roll.
  if (start.tutorial) {
    await tap(page, 'TutorialCloseButton');
    await waitState(page, (s) => s.tutorial === null && s.held === false, { what: 'the tutorial closed' });
  }
  const frames = () => page.evaluate(() => window.quarterturn.frames().frames);
  const begin = await frames();
  let next = Date.now();
  let rolls = 0;
  // Right and back again, a swipe each second: stage 1's piece never reaches the goal.
  while ((await frames()) < begin + FRAMES) {
    if (Date.now() >= next) {
      await swipeBoard(page, rolls % 2 ? 'L' : 'R');
      ++rolls;
      next += 1000;
    } else {
      await page.waitForTimeout(20);
    }
  }
  const t = await page.evaluate(() => window.quarterturn.frames());
  const state = await page.evaluate(() => window.quarterturn.state());
  await context.close();
  const last = t.frames;
  const keep = (xs) => xs.slice(xs.length - (last - begin)).slice(0, FRAMES);
  const interval = keep(t.interval), work = keep(t.work);
  return {
    frames: interval.length,
    rolls,
    movesCounted: state.moves,
    intervalMs: { median: round(median(interval)), p99: round(percentile(interval, 99)),
                  worst: round(Math.max(...interval)) },
    workMs: { median: round(median(work)), p99: round(percentile(work, 99)),
              worst: round(Math.max(...work)) },
    // The slowest frames of work, for finding what makes them: [frame index, ms].
    slowestWork: work.map((ms, i) => [i, round(ms)]).sort((a, b) => b[1] - a[1]).slice(0, 8),
  };
}

const sent = [];
const game = await serve(site, {
  onSend: (pathname, status, bytes) => sent.push({ pathname, status, bytes }),
});
const blank = await serve(blankDir);
const browser = await launch();
try {
  const result = {};
  result.download = await download(browser, game.url, sent);
  const gameFirst = [], blankFirst = [], gameMarks = [];
  for (let i = 0; i < VISITS; ++i) {
    blankFirst.push((await firstFrame(browser, blank.url, () => window.firstFrameAt)).at);
    const visit = await firstFrame(browser, game.url, () => {
      const f = window.quarterturn && window.quarterturn.frames();
      return f && f.firstFrameAt > 0 ? f.firstFrameAt : null;
    });
    gameFirst.push(visit.at);
    gameMarks.push(visit.marks);
  }
  const ratio = median(gameFirst) / median(blankFirst);
  result.firstFrame = {
    gameMs: round(median(gameFirst)),
    blankWebGl2Ms: round(median(blankFirst)),
    ratio: Math.round(ratio * 100) / 100,
    gameRuns: gameFirst.map(round),
    blankRuns: blankFirst.map(round),
    profile: profile(gameMarks),
  };
  result.frames = await frameTimes(browser, game.url);
  const work = result.frames.workMs;
  const met = (ok) => (ok ? 'met' : 'NOT met');
  result.targets = {
    firstFrameRatio: `${result.firstFrame.ratio} (<= 2): ${met(ratio <= 2)}`,
    worstWorkMs: `${work.worst} (<= 8): ${met(work.worst <= 8)}`,
    p99WorkMs: `${work.p99} (<= 4): ${met(work.p99 <= 4)}`,
  };
  console.log(JSON.stringify(result, null, 2));
} finally {
  await browser.close();
  game.server.close();
  blank.server.close();
  fs.rmSync(blankDir, { recursive: true, force: true });
}
