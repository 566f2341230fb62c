// The loading page as a player on a slow connection sees it: the bar fills from empty to full
// with the program's bytes against its whole size while it downloads (compressed on the way,
// as static hosts send it), then the game starts; and a browser without WebGL 2 is told plainly
// what is missing and the program is not started.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  browser, openPhone, screenshot, shareSiteAndBrowser, site, SITE_DIR, waitState,
} from './harness.mjs';

shareSiteAndBrowser();

// WCAG's contrast of two sRGB colours (0..255 each).
function contrast(a, b) {
  const lin = (c) => { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  const lum = ([r, g, b]) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Records every change of the bar and the words under it from the page's first moment, with
// the time it came, so that nothing between two polls of the test is lost.
function recordProgress() {
  window.__progress = [];
  const take = () => {
    const bar = document.getElementById('progress');
    const bytes = document.getElementById('loading-bytes');
    const text = document.getElementById('loading-text');
    if (!bar) return;
    const last = window.__progress[window.__progress.length - 1];
    const now = {
      t: performance.now(),
      value: Number(bar.getAttribute('aria-valuenow')),
      width: document.getElementById('progress-fill').style.width,
      bytes: bytes ? bytes.textContent : '',
      text: text ? text.textContent : '',
      running: document.documentElement.classList.contains('running'),
    };
    if (!last || last.value !== now.value || last.bytes !== now.bytes || last.text !== now.text ||
        last.running !== now.running)
      window.__progress.push(now);
  };
  // From before the page's own script runs: the bar as the page is parsed, then every change.
  new MutationObserver(take).observe(document, { subtree: true, attributes: true,
                                                 childList: true, characterData: true });
}

describe('the loading page', () => {
  test('on a slow connection the bar fills with the bytes fetched, then the game starts',
       async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.addInitScript(recordProgress);
    // About 200 kB a second: the compressed program takes a few seconds to come.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 40, downloadThroughput: 200 * 1024, uploadThroughput: 200 * 1024,
    });
    await page.goto(site.url, { waitUntil: 'commit' });

    // Half way through the download: the bar part filled, the words say how much of how much.
    await page.waitForFunction(() => {
      const value = Number(document.getElementById('progress')?.getAttribute('aria-valuenow'));
      return value >= 35 && value <= 75;
    }, null, { polling: 50, timeout: 30000 });
    const { file } = await screenshot(page, 'loading-mid-download');
    assert.ok(fs.existsSync(file));
    const mid = await page.evaluate(() => ({
      fill: document.getElementById('progress-fill').getBoundingClientRect().width,
      bar: document.getElementById('progress').getBoundingClientRect().width,
      shown: getComputedStyle(document.querySelector('#status .loading')).display !== 'none',
      ink: getComputedStyle(document.getElementById('loading-text')).color,
      paper: getComputedStyle(document.getElementById('status')).backgroundColor,
    }));
    assert.ok(mid.shown, 'the loading words and bar are on screen');
    // The words stand on the page's own colour, not on the (black) canvas under it.
    const rgb = (css) => css.match(/[\d.]+/g).slice(0, 3).map(Number);
    assert.ok(contrast(rgb(mid.ink), rgb(mid.paper)) >= 4.5, `${mid.ink} on ${mid.paper}`);
    assert.ok(mid.fill > mid.bar * 0.25 && mid.fill < mid.bar * 0.85,
              `the fill is part of the bar: ${mid.fill} of ${mid.bar}`);

    await waitState(page, (s) => s.scene === 'Title', { timeout: 60000, what: 'the title' });
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
    await cdp.detach();
    const seen = await page.evaluate(() => window.__progress);
    const counted = seen.filter((s) => /MB of/.test(s.bytes));
    // From empty, through the first and the second half, to full, never back.
    assert.equal(seen[0].value, 0, `it starts empty: ${JSON.stringify(seen[0])}`);
    assert.ok(counted.some((s) => s.value > 0 && s.value < 50) &&
              counted.some((s) => s.value >= 50 && s.value < 100),
              `the bar moved in steps: ${JSON.stringify(seen)}`);
    for (let i = 1; i < counted.length; ++i)
      assert.ok(counted[i].value >= counted[i - 1].value,
                `never back: ${JSON.stringify(counted[i - 1])} then ${JSON.stringify(counted[i])}`);
    const last = counted[counted.length - 1];
    assert.equal(last.value, 100, `it ends full: ${JSON.stringify(last)}`);
    // The total is the program's own size (not the compressed body's), and the count reaches it.
    const megabytes = (fs.statSync(path.join(SITE_DIR, 'quarterturn.wasm')).size / 1048576)
      .toFixed(1);
    assert.equal(last.bytes, `${megabytes} MB of ${megabytes} MB`);
    for (const s of counted)
      assert.ok(s.bytes.endsWith(`of ${megabytes} MB`), `the total stays: ${JSON.stringify(s)}`);
    // Then it starts, and the page gives way to the game.
    const starting = seen.findIndex((s) => s.text === 'Starting…');
    const running = seen.findIndex((s) => s.running);
    assert.ok(starting > seen.indexOf(last) && running > starting,
              `the download, 'Starting…', then the game: ${JSON.stringify(seen.slice(-4))}`);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('without WebGL 2 the page says what is missing and starts nothing', async () => {
    const { context, page, problems } = await openPhone(browser);
    // A browser that offers no WebGL 2 context, as one with it switched off does.
    await page.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
      };
    });
    await page.goto(site.url);
    await page.waitForFunction(() => document.documentElement.classList.contains('webgl-missing'));
    await page.waitForTimeout(1000);
    const shown = await page.evaluate(() => {
      const visible = (selector) => {
        const e = document.querySelector(selector);
        return !!e && getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().height > 0;
      };
      return {
        message: visible('#status .no-webgl'),
        text: document.querySelector('#status .no-webgl').textContent,
        loading: visible('#status .loading'),
        game: typeof window.quarterturn,
        program: [...document.scripts].some((e) => /quarterturn\.js$/.test(e.src)),
      };
    });
    await screenshot(page, 'loading-no-webgl2');
    assert.ok(shown.message, 'the message is shown');
    assert.match(shown.text, /needs WebGL 2/);
    assert.equal(shown.loading, false, 'no bar that would never fill');
    assert.equal(shown.game, 'undefined', 'the game never ran');
    assert.equal(shown.program, false, 'the program\'s script was never added');
    assert.deepEqual(problems, []);
    await context.close();
  });
});
