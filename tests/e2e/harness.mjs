// What the browser tests share: the site server, headless Chromium with a phone-sized touch
// context, waits on the game's own state (window.quarterturn), real touch input, and
// screenshots saved under the build folder.
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { serve } from '../../scripts/serve_web.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SITE_DIR =
  path.resolve(process.env.QT_SITE_DIR || path.join(here, '../../build/web/site'));
export const OUT_DIR = path.resolve(process.env.QT_E2E_OUT || path.join(SITE_DIR, '../e2e'));

// A phone in portrait: an iPhone 12-14 sized viewport at device pixel ratio 3, with touch.
export const PHONE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  hasTouch: true,
  isMobile: true,
};

// The chromium on PATH (Debian's), or $CHROMIUM.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (bash scripts/setup.sh installs it)');
}

// WebGL 2 through SwiftShader, no network beyond this machine's loopback address, and a fresh
// profile for every launch (Playwright makes a new user-data-dir).
export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: [
      '--use-angle=swiftshader',
      '--enable-unsafe-swiftshader',
      '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
      '--no-proxy-server',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--autoplay-policy=user-gesture-required',
    ],
  });
}

export function startSite() {
  if (!fs.existsSync(path.join(SITE_DIR, 'index.html')))
    throw new Error(`no web build in ${SITE_DIR} (build the web preset's web_site target)`);
  return serve(SITE_DIR);
}

// The site and the browser that one test file's tests share, set by the hooks that
// shareSiteAndBrowser() adds: served and launched before the file's first test, closed after
// its last. Imported bindings follow the assignment.
export let site;
export let browser;

export function shareSiteAndBrowser() {
  before(async () => {
    site = await startSite();
    browser = await launch();
  });
  after(async () => {
    await browser?.close();
    site?.server.close();
  });
}

// Stage `number`'s stored solution, read from the stage file that the site embeds.
export function storedSolution(number) {
  const file = new URL(`../../stages/${String(number).padStart(2, '0')}.stage`, import.meta.url);
  const found = fs.readFileSync(file, 'utf8').match(/^solution = "([FBLR]+)"/m);
  if (!found) throw new Error(`${fileURLToPath(file)} stores no solution`);
  return found[1];
}

// A new phone context and page; `problems` collects page errors and console errors.
export async function openPhone(browser, options = {}) {
  const context = await browser.newContext({ ...PHONE, ...options });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  return { context, page, problems };
}

// Waits until `predicate(state, arg)` holds for the game's state, polling once per animation
// frame. The predicate runs in the page: it sees only its arguments.
export async function waitState(page, predicate, { arg = null, timeout = 20000, what = '' } = {}) {
  try {
    await page.waitForFunction(
      ({ source, arg }) => {
        const state = window.quarterturn && window.quarterturn.state();
        return state !== null && state !== undefined &&
               new Function('s', 'arg', `return (${source})(s, arg)`)(state, arg);
      },
      { source: predicate.toString(), arg }, { polling: 'raf', timeout });
  } catch (e) {
    const state = await page.evaluate(() => window.quarterturn && window.quarterturn.state());
    throw new Error(`waiting for ${what || predicate}: ${e.message.split('\n')[0]}; ` +
                    `state ${JSON.stringify(state)}`);
  }
  return page.evaluate(() => window.quarterturn.state());
}

export async function find(page, name) {
  return page.evaluate((n) => window.quarterturn.find(n), name);
}

// Waits until the named object is there and is a button that takes taps.
export async function waitInteractable(page, name, timeout = 20000) {
  await page.waitForFunction((n) => {
    const q = window.quarterturn;
    const s = q && q.state();
    const found = s && !s.fading && q.find(n);
    return found && found.active && found.interactable;
  }, name, { polling: 'raf', timeout });
  return find(page, name);
}

// Waits until the named object stands still inside the viewport (a panel has slid in).
export async function waitSettled(page, name, timeout = 20000) {
  await page.waitForFunction((n) => {
    const found = window.quarterturn.find(n);
    const key = found && [found.x, found.y, found.width, found.height].map(Math.round).join();
    const inside = found && found.active && found.x >= 0 && found.y >= 0 &&
                   found.x + found.width <= window.innerWidth &&
                   found.y + found.height <= window.innerHeight;
    const still = inside && window.__settled && window.__settled.key === key &&
                  window.quarterturn.frames().frames - window.__settled.frame >= 3;
    if (!window.__settled || window.__settled.key !== key)
      window.__settled = { key, frame: window.quarterturn.frames().frames };
    return still;
  }, name, { polling: 'raf', timeout });
  return find(page, name);
}

// Waits until the engine has run `count` more frames.
export async function waitFrames(page, count = 1) {
  await page.evaluate(async (n) => {
    const frames = () => window.quarterturn.frames().frames;
    const until = frames() + n;
    while (frames() < until) await new Promise((r) => requestAnimationFrame(r));
  }, count);
}

function centre(rect) {
  return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}

// A finger's tap on the named object's centre.
export async function tap(page, name) {
  const rect = await waitInteractable(page, name);
  const at = centre(rect);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger's swipe through the browser's touch events: down, five moves a frame apart, up.
// `delta` is in CSS pixels (y down, as on the page).
export async function swipe(page, from, delta) {
  const cdp = await page.context().newCDPSession(page);
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  await waitFrames(page);
  let at = from;
  for (let i = 1; i <= 5; ++i) {
    at = { x: from.x + (delta.x * i) / 5, y: from.y + (delta.y * i) / 5 };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point(at) });
    await waitFrames(page);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await waitFrames(page);
  await cdp.detach();
}

// Board directions as screen swipes: screen up rolls forward, screen right rolls right.
export const SWIPES = {
  F: { x: 0, y: -120 },
  B: { x: 0, y: 120 },
  L: { x: -120, y: 0 },
  R: { x: 120, y: 0 },
};

// Swipes from the middle of the viewport.
export async function swipeBoard(page, letter) {
  const viewport = page.viewportSize();
  await swipe(page, { x: viewport.width / 2, y: viewport.height / 2 }, SWIPES[letter]);
}

export async function screenshot(page, name) {
  fs.mkdirSync(OUT_DIR, { recursive: true });
  const file = path.join(OUT_DIR, `${name}.png`);
  const buffer = await page.screenshot({ path: file });
  return { file, buffer };
}

export async function log(page) {
  return page.evaluate(() => window.quarterturn.log());
}
