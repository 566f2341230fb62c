// The web build's frames while a hint searches, in headless Chromium on this machine: for the
// stages with the largest searches, the milliseconds of work of the longest frame between the
// hint's tap and its answer (target: 8 or less), the frames and the milliseconds the answer
// took, and the longest frame before the tap for comparison. Printed as one JSON object.
//
//   node bench/hint_web_bench.mjs [SITE_DIR]     (after `npm ci` in tests/e2e)
import path from 'node:path';

import { serve } from '../scripts/serve_web.mjs';
import { SITE_DIR, launch, openPhone, tap, waitFrames, waitState } from '../tests/e2e/harness.mjs';

const site = path.resolve(process.argv[2] || SITE_DIR);
const STAGES = (process.env.QT_BENCH_STAGES || "17,27,40,48,50").split(",").map(Number);
const round = (x) => Math.round(x * 100) / 100;

const server = await serve(site);
const browser = await launch();
const out = { stages: [] };
try {
  for (const number of STAGES) {
    const { context, page } = await openPhone(browser);
    await page.goto(`${server.url}?stage=${number}`);
    await waitState(page, (s, n) => s.scene === `Stage${n}` && !s.fading && !s.isMove,
                    { arg: number, what: `stage ${number}` });
    // A first tap elsewhere: the first touch of a page starts its sound, which is no part of
    // the hint's cost.
    await page.touchscreen.tap(195, 300);
    await waitFrames(page, 120);
    const idle = await page.evaluate(() => window.quarterturn.frames());
    const before = Math.max(...idle.work.slice(-60));
    const tapped = idle.frames;
    const tappedAt = Date.now();
    await tap(page, 'HintButton');
    await page.waitForFunction(() => window.quarterturn.log().some((l) => l.startsWith('hint: ')),
                               null, { polling: 'raf', timeout: 60000 });
    const answeredMs = Date.now() - tappedAt;
    await waitFrames(page, 2);
    const after = await page.evaluate(() => window.quarterturn.frames());
    const since = after.work.slice(-(after.frames - tapped));
    if (process.env.QT_BENCH_VERBOSE) console.error(number, JSON.stringify(since.map(round)));
    out.stages.push({ stage: number, frames: since.length, answerMs: answeredMs,
                      longestMs: round(Math.max(...since)), idleLongestMs: round(before) });
    await context.close();
  }
  out.longestMs = Math.max(...out.stages.map((s) => s.longestMs));
  console.log(JSON.stringify(out));
} finally {
  await browser.close();
  server.server.close();
}
