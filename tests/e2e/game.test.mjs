// The web build on a phone-sized touch screen in headless Chromium, played through real touch
// events as a player would: the page renders, sound starts with the first tap, a stage is
// solved with swipes, progress is kept across a reload, a refused swipe costs nothing, the
// game starts offline once visited, a hidden page stops, a browser that refuses storage
// still plays, and a lost WebGL context comes back with the stage as it was.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  browser, find, log, openPhone, screenshot, shareSiteAndBrowser, site, storedSolution, swipeBoard,
  tap, waitFrames, waitInteractable, waitSettled, waitState,
} from './harness.mjs';
import { decodePng, meanDifference, pictureVariety } from './png.mjs';

shareSiteAndBrowser();

const stageOneSolution = storedSolution(1);
// How one roll of stage 1's single cube moves its root.
const rollStep = { F: [0, 0, 1], B: [0, 0, -1], R: [1, 0, 0], L: [-1, 0, 0] };

// Opens a stage through the address and waits until its piece is idle after the fade.
async function openStage(page, url, number) {
  await page.goto(`${url}?stage=${number}`);
  const state = await waitState(
    page, (s, n) => s.scene === `Stage${n}` && !s.fading && s.isMove === false,
    { arg: number, what: `stage ${number}` });
  assert.equal(state.curStage, number);
  assert.equal(state.moves, 0);
  assert.equal(state.music, 1 + Math.floor((number - 1) / 10), "the stage's world's music");
  // A stage that opens with a tutorial holds the piece until the player closes it.
  if (state.tutorial) {
    await tap(page, 'TutorialCloseButton');
    return waitState(page, (s) => s.tutorial === null && s.held === false, { what: 'the tutorial closed' });
  }
  return state;
}

describe('web build on a phone', () => {
  test('the title renders on the whole screen, which neither scrolls nor zooms', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
    await waitFrames(page, 10);

    const page_ = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      const style = getComputedStyle(canvas);
      return {
        backing: [canvas.width, canvas.height],
        box: [box.left, box.top, box.width, box.height],
        touchAction: style.touchAction,
        overscroll: getComputedStyle(document.documentElement).overscrollBehaviorY,
        scrollable: document.scrollingElement.scrollHeight > window.innerHeight ||
                    document.scrollingElement.scrollWidth > window.innerWidth,
      };
    });
    // Ratio 3 is held at 2: 780 x 1688 pixels, not 1170 x 2532.
    assert.deepEqual(page_.backing, [780, 1688]);
    assert.deepEqual(page_.box, [0, 0, 390, 844]);
    assert.equal(page_.touchAction, 'none');
    assert.equal(page_.overscroll, 'none');
    assert.equal(page_.scrollable, false);

    // The start button is where find() says: a tap there lands on it, once the title's cover
    // has faded.
    const start = await waitInteractable(page, 'StartButton');
    assert.ok(start.width > 50 && start.height > 20, JSON.stringify(start));
    assert.ok(start.x >= 0 && start.y >= 0 && start.x + start.width <= 390 &&
              start.y + start.height <= 844, JSON.stringify(start));
    assert.equal(start.interactable, true);

    const { buffer } = await screenshot(page, 'title');
    const variety = pictureVariety(decodePng(buffer));
    assert.ok(variety.deviation > 8 && variety.colours > 20,
              `the canvas looks blank: ${JSON.stringify(variety)}`);

    // Turned to landscape, the canvas follows and find() answers in the new viewport: the
    // button stays centred across it.
    assert.ok(Math.abs(start.x + start.width / 2 - 195) < 1, JSON.stringify(start));
    await page.setViewportSize({ width: 844, height: 390 });
    await page.waitForFunction(() => document.getElementById('canvas').width === 1688 &&
                                     document.getElementById('canvas').height === 780);
    await waitFrames(page, 2);
    const turned = await find(page, 'StartButton');
    assert.ok(Math.abs(turned.x + turned.width / 2 - 422) < 1, JSON.stringify(turned));
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('stage 1 is solved by its stored solution, and its progress survives a reload', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
    // The audio context may already be made (in an idle moment), but nothing sounds before a
    // gesture.
    assert.equal(await page.evaluate(() => (Module.qtAudio ? Module.qtAudio.played : 0)), 0,
                 'no audio before a gesture');
    await tap(page, 'StartButton');
    // The tap's touchend started the sound: the game's samples reach the audio context.
    await page.waitForFunction(() => Module.qtAudio && Module.qtAudio.ctx.state === 'running' &&
                                     Module.qtAudio.played > 0, null, { timeout: 20000 });
    await waitState(page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'stage select' });
    await screenshot(page, 'stage-select');
    await tap(page, 'Stage01');
    const start = await waitState(
      page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
      { what: 'stage 1' });
    assert.equal(start.moves, 0);
    assert.equal(start.curStage, 1);
    const player = await find(page, 'Player 1');
    assert.ok(player && player.width > 0 && player.height > 0, JSON.stringify(player));
    await screenshot(page, 'stage1-start');
    if (start.tutorial) {
      await tap(page, 'TutorialCloseButton');
      await waitState(page, (s) => s.held === false, { what: 'the tutorial closed' });
    }

    const letters = [...stageOneSolution];
    await swipeBoard(page, letters[0]);
    const first = await waitState(page, (s) => s.moves === 1 && s.isMove === false,
                                  { what: 'the first roll' });
    // Each swipe direction rolls the piece its own way on the board (an upward swipe is +z).
    assert.deepEqual(first.root, start.root.map((v, i) => v + rollStep[letters[0]][i]),
                     `a ${letters[0]} swipe`);
    for (let i = 1; i < letters.length - 1; ++i) {
      await swipeBoard(page, letters[i]);
      await waitState(page, (s, n) => s.moves === n && s.isMove === false,
                      { arg: i + 1, what: `roll ${i + 1}` });
    }
    await swipeBoard(page, letters[letters.length - 1]);
    const cleared = await waitState(page, (s, n) => s.moves === n && s.goal && s.cleared,
                                    { arg: letters.length, what: 'the clear' });
    assert.equal(cleared.moves, cleared.par);
    await waitInteractable(page, 'NextButton');
    const next = await waitSettled(page, 'NextButton');
    assert.equal(next.active, true);
    await screenshot(page, 'stage1-clear');

    const saved = await page.evaluate(() => window.quarterturn.progress());
    assert.equal(saved.stage[0], true);
    assert.equal(saved.mission[0], true, 'cleared within par');
    assert.equal(saved.selectOk[1], true, 'stage 2 unlocked');

    await page.reload();
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title after the reload' });
    const kept = await page.evaluate(() => window.quarterturn.progress());
    assert.equal(kept.stage[0], true);
    assert.equal(kept.mission[0], true);
    assert.equal(kept.selectOk[1], true);
    assert.equal(kept.stage[1], false);
    await screenshot(page, 'after-reload');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a refused swipe wobbles the piece and counts no move', async () => {
    const { context, page, problems } = await openPhone(browser);
    const start = await openStage(page, site.url, 1);
    const goalTests = (lines) => lines.filter((l) => l.includes('ゴール判定')).length;
    const before = goalTests(await log(page));

    await swipeBoard(page, 'L');  // no floor to the left of stage 1's start
    // The wobble ends with the goal test; then the piece is idle again.
    await page.waitForFunction(
      (n) => window.quarterturn.log().filter((l) => l.includes('ゴール判定')).length > n &&
             window.quarterturn.state().isMove === false,
      before, { polling: 'raf', timeout: 20000 });
    const after_ = await page.evaluate(() => window.quarterturn.state());
    assert.equal(after_.moves, 0);
    assert.deepEqual(after_.root, start.root);
    assert.ok((await log(page)).includes('は下ないです'), 'the move check refused the roll');
    await screenshot(page, 'stage1-refused');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('once visited, the game starts and plays with no network', async () => {
    const { context, page } = await openPhone(browser);
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
    // The service worker has kept every file and controls the page.
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r));
    });
    await context.setOffline(true);
    await openStage(page, site.url, 1);
    await swipeBoard(page, stageOneSolution[0]);
    await waitState(page, (s) => s.moves === 1 && s.isMove === false, { what: 'a roll offline' });
    await screenshot(page, 'offline-stage1');
    await context.close();
  });

  test('while the page is hidden no frame runs and the sound is suspended', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(site.url);
    await tap(page, 'StartButton');  // a gesture, so that sound runs
    await page.waitForFunction(() => Module.qtAudio && Module.qtAudio.ctx.state === 'running');
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState',
                            { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const frames = () => page.evaluate(() => window.quarterturn.frames().frames);
    const animationFrames = (n) => page.evaluate(async (k) => {
      for (let i = 0; i < k; ++i) await new Promise((r) => requestAnimationFrame(r));
    }, n);

    await setHidden(true);
    await page.waitForFunction(() => Module.qtAudio.ctx.state === 'suspended');
    const hiddenAt = await frames();
    await animationFrames(20);
    assert.equal(await frames(), hiddenAt, 'frames ran while hidden');

    await setHidden(false);
    await waitFrames(page, 5);
    await page.waitForFunction(() => Module.qtAudio.ctx.state === 'running');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a lost WebGL context comes back with the stage as it was and play goes on', async () => {
    const { context, page, problems } = await openPhone(browser);
    await openStage(page, site.url, 1);
    await swipeBoard(page, stageOneSolution[0]);
    const rolled = await waitState(page, (s) => s.moves === 1 && s.isMove === false,
                                   { what: 'the first roll' });
    await waitFrames(page, 5);
    const before = decodePng((await screenshot(page, 'context-before-loss')).buffer);
    const frames = () => page.evaluate(() => window.quarterturn.frames().frames);
    const logged = (text) => page.waitForFunction(
      (t) => window.quarterturn.log().some((l) => l.includes(t)), text, { timeout: 20000 });

    // As a phone does under memory pressure: the context goes, every GPU object with it.
    await page.evaluate(() => {
      const gl = document.getElementById('canvas').getContext('webgl2');
      window.__loseContext = gl.getExtension('WEBGL_lose_context');
      window.__loseContext.loseContext();
    });
    await logged('WebGL context was lost');
    const lostAt = await frames();
    await page.evaluate(async () => {
      for (let i = 0; i < 20; ++i) await new Promise((r) => requestAnimationFrame(r));
    });
    assert.equal(await frames(), lostAt, 'no frame runs without a context');

    await page.evaluate(() => window.__loseContext.restoreContext());
    await logged('WebGL context is back, its resources made again');
    await waitFrames(page, 5);
    const restored = await screenshot(page, 'context-restored');
    const after = decodePng(restored.buffer);
    const variety = pictureVariety(after);
    assert.ok(variety.deviation > 8 && variety.colours > 20,
              `the restored canvas looks blank: ${JSON.stringify(variety)}`);
    // The decorations (turning islands, the drifting haze) move on between the two pictures.
    const difference = meanDifference(before, after);
    assert.ok(difference < 8, `the restored scene differs from the one before: ${difference}`);
    const state = await page.evaluate(() => window.quarterturn.state());
    assert.equal(state.scene, 'Stage1');
    assert.equal(state.moves, rolled.moves);
    assert.deepEqual(state.root, rolled.root);

    // The stage plays on to its clear with the same touches as before the loss.
    for (let i = 1; i < stageOneSolution.length; ++i) {
      await swipeBoard(page, stageOneSolution[i]);
      if (i + 1 < stageOneSolution.length)
        await waitState(page, (s, n) => s.moves === n && s.isMove === false,
                        { arg: i + 1, what: `roll ${i + 1} after the restore` });
    }
    await waitState(page, (s, n) => s.moves === n && s.goal && s.cleared,
                    { arg: stageOneSolution.length, what: 'the clear after the restore' });
    await waitSettled(page, 'NextButton');
    await screenshot(page, 'context-restored-clear');
    const saved = await page.evaluate(() => window.quarterturn.progress());
    assert.equal(saved.stage[0], true);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a browser that refuses storage reports it once and the game still plays', async () => {
    const { context, page, problems } = await openPhone(browser);
    await context.addInitScript(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The operation is insecure.', 'SecurityError'); },
      });
    });
    await openStage(page, site.url, 1);
    await swipeBoard(page, stageOneSolution[0]);
    await waitState(page, (s) => s.moves === 1 && s.isMove === false, { what: 'a roll' });
    const errors = await page.evaluate(() => window.quarterturn.errors());
    const storageLines = errors.filter((e) => e.startsWith('LocalStoragePrefs'));
    assert.equal(storageLines.length, 1, errors.join('\n'));
    assert.deepEqual(problems.filter((p) => !p.includes('LocalStoragePrefs')), []);
    await context.close();
  });
});
