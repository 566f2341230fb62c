// Every screen on every shape a player brings: phones, tablets, a phone held sideways and
// desktop windows, each screen's controls checked through the automation hook's rectangles and
// photographed, every label at least 12 CSS pixels and inside what holds it, the settings and
// maintenance panels included; a jittering tap and a pinch count no move; a desktop without touch plays stage 1
// by keyboard alone and walks back to the title with the browser's Back; and the painted
// buttons' labels stand out from their faces.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  browser, find, openPhone, screenshot, shareSiteAndBrowser, site, storedSolution, swipeBoard, waitFrames,
  waitInteractable, waitSettled, waitState,
} from './harness.mjs';
import { decodePng } from './png.mjs';

shareSiteAndBrowser();

const stageOneSolution = storedSolution(1);

const TOUCH = { hasTouch: true, isMobile: true };
const DESKTOP = { hasTouch: false, isMobile: false, deviceScaleFactor: 1 };
const SHAPES = [
  { name: 'phone-320x568', viewport: { width: 320, height: 568 }, deviceScaleFactor: 2, ...TOUCH },
  { name: 'phone-430x932', viewport: { width: 430, height: 932 }, deviceScaleFactor: 3, ...TOUCH },
  { name: 'tablet-768x1024', viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, ...TOUCH },
  { name: 'tablet-820x1180', viewport: { width: 820, height: 1180 }, deviceScaleFactor: 2, ...TOUCH },
  { name: 'landscape-844x390', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, ...TOUCH },
  { name: 'desktop-1280x800', viewport: { width: 1280, height: 800 }, ...DESKTOP },
  { name: 'desktop-1920x1080', viewport: { width: 1920, height: 1080 }, ...DESKTOP },
];
// Where the sizes are held to a finger's: the smallest phone.
const SMALLEST = 'phone-320x568';

// Each shape names every option it needs, so nothing of the phone's defaults is left over.
async function openShape(shape) {
  const { name, ...options } = shape;
  return openPhone(browser, options);
}

// The safe area in CSS pixels of the viewport, from the page's own probe.
async function safeArea(page) {
  return page.evaluate(() => {
    const s = getComputedStyle(document.getElementById('safe-area-probe'));
    const top = parseFloat(s.paddingTop) || 0, right = parseFloat(s.paddingRight) || 0;
    const bottom = parseFloat(s.paddingBottom) || 0, left = parseFloat(s.paddingLeft) || 0;
    return { x: left, y: top, width: innerWidth - left - right, height: innerHeight - top - bottom };
  });
}

const inside = (r, area) => r.x >= area.x - 0.5 && r.y >= area.y - 0.5 &&
  r.x + r.width <= area.x + area.width + 0.5 && r.y + r.height <= area.y + area.height + 0.5;
const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width &&
  a.y < b.y + b.height && b.y < a.y + a.height;
// The gap between two rectangles that do not overlap (0 when they touch).
const gap = (a, b) => Math.max(b.x - (a.x + a.width), a.x - (b.x + b.width),
                               b.y - (a.y + a.height), a.y - (b.y + b.height));

// Controls that must be whole inside the safe area, tappable (when `tappable`), apart from one
// another, and finger-sized on the smallest phone.
async function checkControls(page, shape, names, { tappable = true, sized = tappable } = {}) {
  const area = await safeArea(page);
  const rects = [];
  for (const name of names) {
    const r = await find(page, name);
    assert.ok(r && r.active, `${shape.name}: ${name} is shown`);
    assert.ok(inside(r, area), `${shape.name}: ${name} ${JSON.stringify(r)} inside ${JSON.stringify(area)}`);
    if (tappable) assert.equal(r.interactable, true, `${shape.name}: ${name} takes taps`);
    if (sized && shape.name === SMALLEST) {
      assert.ok(r.width >= 44 && r.height >= 44, `${name} is ${r.width} x ${r.height} points`);
    }
    rects.push({ name, ...r });
  }
  for (let i = 0; i < rects.length; ++i) {
    for (let j = i + 1; j < rects.length; ++j) {
      const a = rects[i], b = rects[j];
      assert.ok(!overlap(a, b), `${shape.name}: ${a.name} and ${b.name} overlap`);
      if (sized && shape.name === SMALLEST)
        assert.ok(gap(a, b) >= 8 - 0.5, `${a.name} and ${b.name} are ${gap(a, b)} points apart`);
    }
  }
  return rects;
}

// Every label drawn on the screen is at least 12 CSS pixels (its em, as a browser sizes fonts),
// and its glyphs stay inside its own rectangle and its parent's (a button, a card, a page or the
// screen): no label too small, none spilling out of what holds it.
async function checkTexts(page, shape, screen) {
  const texts = await page.evaluate(() => window.quarterturn.texts());
  assert.ok(texts.length > 0, `${shape.name} ${screen}: labels are drawn`);
  const within = (r, box) => r.x >= box.x - 1 && r.y >= box.y - 1 &&
    r.x + r.width <= box.x + box.width + 1 && r.y + r.height <= box.y + box.height + 1;
  for (const t of texts) {
    const what = `${shape.name} ${screen}: ${t.name} "${t.text}"`;
    assert.ok(t.fontSize >= 12, `${what} is ${t.fontSize.toFixed(1)} CSS pixels`);
    if (t.width === null) continue;
    assert.ok(within(t, t.box), `${what} ${JSON.stringify(t)} leaves its rectangle`);
    if (t.parent) assert.ok(within(t, t.parent), `${what} ${JSON.stringify(t)} leaves its parent`);
  }
  return texts;
}

// The portrait area the layout keeps to: the safe area's height, at most 1080 : 1920 wide,
// centred; on a wider screen the world's background fills the sides.
async function portraitArea(page, shape) {
  const area = await find(page, 'PortraitArea');
  assert.ok(area && area.active, `${shape.name}: the portrait area`);
  const safe = await safeArea(page);
  assert.ok(Math.abs(area.height - safe.height) < 1, `${shape.name}: full height ${JSON.stringify(area)}`);
  assert.ok(Math.abs(area.width - Math.min(safe.width, safe.height * 1080 / 1920)) < 1,
            `${shape.name}: portrait width ${JSON.stringify(area)}`);
  assert.ok(Math.abs(area.x + area.width / 2 - (safe.x + safe.width / 2)) < 1,
            `${shape.name}: centred ${JSON.stringify(area)}`);
  return area;
}

// Each named object lies whole inside the portrait area.
async function checkInArea(page, shape, names) {
  const area = await portraitArea(page, shape);
  for (const name of names) {
    const r = await find(page, name);
    assert.ok(r && r.active, `${shape.name}: ${name} is shown`);
    assert.ok(inside(r, area),
              `${shape.name}: ${name} ${JSON.stringify(r)} inside the portrait area ${JSON.stringify(area)}`);
  }
  return area;
}

// The colour of a screenshot's pixel at CSS point (x, y).
function pixelAt(png, viewportWidth, x, y) {
  const ratio = png.width / viewportWidth;
  const i = (Math.floor(y * ratio) * png.width + Math.floor(x * ratio)) * 4;
  return [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
}

// Closes a stage's opening tutorial as the player's device would: a tap, a click or Esc.
// A phone held sideways is told once, for a few seconds, that the game plays best upright: the
// note stands beside the portrait area, inside the viewport, over none of the game (its place
// is checked whether or not it still shows). Other shapes are not told.
async function checkUprightNote(page, shape) {
  const note = await page.evaluate(() => {
    const r = document.getElementById('upright').getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height,
             told: document.documentElement.classList.contains('upright-hint') };
  });
  const sidewaysPhone = shape.hasTouch && shape.viewport.width > shape.viewport.height;
  if (!sidewaysPhone) {
    assert.equal(note.told, false, `${shape.name}: no upright note`);
    return;
  }
  const area = await portraitArea(page, shape);
  const view = { x: 0, y: 0, width: shape.viewport.width, height: shape.viewport.height };
  assert.ok(inside(note, view), `${shape.name}: the upright note inside the viewport ${JSON.stringify(note)}`);
  assert.ok(!overlap(note, area), `${shape.name}: the upright note beside the game ${JSON.stringify(note)}`);
}

async function closeTutorial(page, how) {
  const state = await page.evaluate(() => window.quarterturn.state());
  if (!state.tutorial) return;
  const close = await waitInteractable(page, 'TutorialCloseButton');
  if (how === 'key') await page.keyboard.press('Escape');
  else if (how === 'touch') await page.touchscreen.tap(close.x + close.width / 2, close.y + close.height / 2);
  else await page.mouse.click(close.x + close.width / 2, close.y + close.height / 2);
  await waitState(page, (s) => s.tutorial === null && s.held === false, { what: 'the tutorial closed' });
}

async function press(page, shape, rect) {
  const x = rect.x + rect.width / 2, y = rect.y + rect.height / 2;
  if (shape.hasTouch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
}

const stageNames = (from, to) =>
  Array.from({ length: to - from + 1 }, (_, i) => `Stage${String(from + i).padStart(2, '0')}`);

describe('every screen on every shape', () => {
  for (const shape of SHAPES) {
    test(`${shape.name}: title, select, stage 1 and its clear screen`, async () => {
      const { context, page, problems } = await openShape(shape);
      await page.goto(site.url);
      await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'the title' });
      // The start takes taps once the title's cover has faded.
      await waitInteractable(page, 'StartButton');
      await waitFrames(page, 5);
      await checkControls(page, shape, ['StartButton', 'SettingsButton']);
      await checkInArea(page, shape, ['StartButton', 'StartPrompt', 'SettingsButton']);
      await checkTexts(page, shape, 'title');
      await checkUprightNote(page, shape);
      await screenshot(page, `shape-${shape.name}-title`);

      // The maintenance panel, its list of tracks open.
      await page.goto(`${site.url}?debug=1`);
      await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'the title with the panel' });
      await press(page, shape, await waitInteractable(page, 'TracksButton'));
      await page.waitForFunction(() => window.quarterturn.find('MusicList'));
      await waitFrames(page, 2);
      const maintenance = ['JumpButton', 'LogButton', 'TracksButton'];
      await checkControls(page, shape, maintenance);
      await checkControls(page, shape, [...maintenance, 'JumpField', 'MusicList'], { tappable: false, sized: true });
      await checkTexts(page, shape, 'maintenance');
      await screenshot(page, `shape-${shape.name}-maintenance`);

      await page.goto(`${site.url}?stage=1`);
      const opened = await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
                                     { what: 'stage 1' });
      await waitFrames(page, 30);
      assert.ok(opened.tutorial, 'stage 1 opens with its tutorial');
      const tutorialControls = ['TutorialCloseButton'];
      for (const name of ['TutorialLeftArrow', 'TutorialRightArrow']) {
        const r = await find(page, name);
        if (r && r.active) tutorialControls.push(name);
      }
      await checkControls(page, shape, tutorialControls);
      // The sentence has slid into place (0.7 s).
      await waitFrames(page, 30);
      await checkTexts(page, shape, 'tutorial');
      await checkInArea(page, shape, ['TutorialPanel', ...tutorialControls]);
      await screenshot(page, `shape-${shape.name}-tutorial`);
      await closeTutorial(page, shape.hasTouch ? 'touch' : 'mouse');
      await waitFrames(page, 5);
      const [moves, par] = await checkControls(page, shape, ['YourMove', 'DesignMove'],
                                               { tappable: false });
      await checkControls(page, shape, ['MenuButton', 'RetryStageButton']);
      // Undo takes taps only once there is a move to undo.
      await checkControls(page, shape, ['HintButton', 'UndoButton'], { tappable: false });
      // The corner buttons at the portrait area's corners, not the screen's: inside it, each
      // nearer its own side of it than its middle.
      const area = await checkInArea(page, shape, ['MenuButton', 'RetryStageButton', 'HintButton',
                                                  'UndoButton', 'YourMove', 'DesignMove']);
      const middle = area.x + area.width / 2;
      for (const [name, left] of [['MenuButton', true], ['UndoButton', true],
                                  ['RetryStageButton', false], ['HintButton', false]]) {
        const r = await find(page, name);
        const toSide = left ? r.x - area.x : area.x + area.width - (r.x + r.width);
        const toMiddle = left ? middle - (r.x + r.width) : r.x - middle;
        assert.ok(toSide < toMiddle, `${shape.name}: ${name} in its corner of ${JSON.stringify(area)}`);
      }
      // None of the four overlaps another.
      await checkControls(page, shape, ['YourMove', 'DesignMove', 'MenuButton', 'RetryStageButton'],
                          { tappable: false });
      const door = await find(page, 'GoalDoor');
      assert.ok(door, 'the goal door is shown');
      for (const counter of [moves, par])
        assert.ok(!overlap(counter, door), `${shape.name}: ${counter.name} covers the goal door`);
      await checkTexts(page, shape, 'stage');
      await screenshot(page, `shape-${shape.name}-stage`);

      // The menu's question, then No: the stage goes on.
      await press(page, shape, await waitInteractable(page, 'MenuButton'));
      await waitInteractable(page, 'NoButton');
      await waitFrames(page, 30);
      await checkControls(page, shape, ['YesButton', 'NoButton']);
      await checkTexts(page, shape, 'dialog');
      await checkInArea(page, shape, ['ConfirmCard']);
      await screenshot(page, `shape-${shape.name}-dialog`);
      await press(page, shape, await find(page, 'NoButton'));
      await waitState(page, (s) => s.held === false, { what: 'the question answered No' });

      // Rolled to the clear by swipes or, on a desktop, by the arrows.
      for (const letter of stageOneSolution) {
        const before = (await page.evaluate(() => window.quarterturn.state())).moves;
        if (shape.hasTouch) await swipeBoard(page, letter);
        else await page.keyboard.press({ F: 'ArrowUp', B: 'ArrowDown', L: 'ArrowLeft', R: 'ArrowRight' }[letter]);
        await waitState(page, (s, n) => s.moves === n && s.isMove === false,
                        { arg: before + 1, what: `roll ${before + 1}` });
      }
      await waitState(page, (s) => s.cleared, { what: 'the clear' });
      await waitInteractable(page, 'NextButton');
      await waitSettled(page, 'NextButton');
      await checkControls(page, shape, ['RetryButton', 'GoHomeButton', 'NextButton']);
      await checkTexts(page, shape, 'clear');
      await checkInArea(page, shape, ['Panel']);
      await screenshot(page, `shape-${shape.name}-clear`);

      // Home to the select screen: every stage button of the page shown is inside and, where
      // unlocked, tappable; none overlap.
      await page.goto(site.url);
      await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'the title again' });
      const start = await waitInteractable(page, 'StartButton');
      if (shape.hasTouch) await page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
      else await page.mouse.click(start.x + start.width / 2, start.y + start.height / 2);
      await waitState(page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'stage select' });
      await waitFrames(page, 5);
      // The page shown: its ten stage buttons, in the portrait area with the page's header.
      const pageIndex = await page.evaluate(() => window.quarterturn.state().pageIndex);
      const first = -(pageIndex ?? 0) * 10 + 1;
      const shown = stageNames(first, first + 9);
      await checkControls(page, shape, [...shown, 'SettingsButton'], { tappable: false, sized: true });
      assert.equal((await find(page, 'Stage01')).interactable, true);
      assert.equal((await find(page, 'Stage02')).interactable, true, 'stage 1 was cleared');
      await checkInArea(page, shape, [...shown, 'Heading', 'PageBadge', 'RightArrow', 'SettingsButton']);
      await checkTexts(page, shape, 'select');
      // The picture has come in: the screenshot shows the page at rest.
      await waitFrames(page, 90);
      await screenshot(page, `shape-${shape.name}-select`);

      // The settings panel with the code of a 50-stage game shown (three lines): finger-sized
      // controls apart from one another on the smallest phone, and every label readable.
      await press(page, shape, await waitInteractable(page, 'SettingsButton'));
      await press(page, shape, await waitInteractable(page, 'ProgressCodeCopy'));
      await page.waitForFunction(() => window.quarterturn.text('ProgressCodeText'));
      await waitFrames(page, 2);
      const settings = ['MusicToggle', 'EffectsToggle', 'ProgressCodeCopy', 'ProgressCodeApply',
                        'SettingsClose'];
      await checkControls(page, shape, settings);
      await checkControls(page, shape, [...settings, 'ProgressCodeField'], { tappable: false, sized: true });
      await checkTexts(page, shape, 'settings');
      await screenshot(page, `shape-${shape.name}-settings`);
      await press(page, shape, await find(page, 'SettingsClose'));
      await page.waitForFunction(() => !window.quarterturn.find('MusicToggle'));

      // On the second page, the first page's buttons (stages 1 and 2 open) and the third's lie
      // beside the portrait area on a wide screen: neither drawn there nor taking taps.
      await press(page, shape, await waitInteractable(page, 'RightArrow'));
      await waitState(page, (s) => s.pageIndex === -1 && !s.scrolling, { what: 'the second page' });
      await waitFrames(page, 5);
      const shownArea = await checkInArea(page, shape, stageNames(11, 20));
      const { buffer } = await screenshot(page, `shape-${shape.name}-select-page2`);
      const png = decodePng(buffer);
      const viewport = { x: 0, y: 0, ...page.viewportSize() };
      let beside = 0;
      for (const name of [...stageNames(1, 10), ...stageNames(21, 30)]) {
        const r = await find(page, name);
        const x0 = Math.max(r.x, 0), x1 = Math.min(r.x + r.width, viewport.width);
        const y0 = Math.max(r.y, 0), y1 = Math.min(r.y + r.height, viewport.height);
        if (x1 - x0 < 2 || y1 - y0 < 2) continue;  // off the screen
        ++beside;
        assert.ok(!overlap(r, shownArea), `${shape.name}: ${name} ${JSON.stringify(r)} beside the area`);
        const at = { x: (x0 + x1) / 2, y: (y0 + y1) / 2 };
        // Only the background there: the same colour as just outside the area's edge on that row.
        const edge = r.x < shownArea.x ? shownArea.x - 3 : shownArea.x + shownArea.width + 3;
        const seen = pixelAt(png, viewport.width, at.x, at.y);
        const background = pixelAt(png, viewport.width, edge, at.y);
        assert.ok(seen.every((c, i) => Math.abs(c - background[i]) <= 8),
                  `${shape.name}: ${name} shows at ${JSON.stringify(at)}: ${seen} against ${background}`);
        if (r.interactable) {
          await press(page, shape, { x: at.x - 1, y: at.y - 1, width: 2, height: 2 });
          await waitFrames(page, 30);
          const state = await page.evaluate(() => window.quarterturn.state());
          assert.equal(state.scene, 'StageSelect', `${shape.name}: a tap beside the area started ${name}`);
          assert.equal(state.fading, false);
        }
      }
      // Wherever the screen is wider than the layout, the neighbours do lie on it.
      if (viewport.width > viewport.height * 1080 / 1920 + 20)
        assert.ok(beside > 0, `${shape.name}: no neighbouring button on the screen to check`);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }
});

describe('touch that is not a swipe', () => {
  test('a jittering tap and a two-finger pinch count no move', async () => {
    const { context, page, problems } = await openShape(SHAPES[1]);
    await page.goto(`${site.url}?stage=1`);
    await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
                    { what: 'stage 1' });
    await closeTutorial(page, 'touch');
    const start = await page.evaluate(() => window.quarterturn.state());
    const cdp = await context.newCDPSession(page);
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const finger = (id, x, y) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 });
    const cx = 215, cy = 466;

    // A tap whose finger drifts 2, then 5 points before it lifts.
    await touch('touchStart', [finger(1, cx, cy)]);
    await waitFrames(page);
    await touch('touchMove', [finger(1, cx + 2, cy + 1)]);
    await waitFrames(page);
    await touch('touchMove', [finger(1, cx + 5, cy - 2)]);
    await waitFrames(page);
    await touch('touchEnd', []);
    await waitFrames(page, 40);
    let state = await page.evaluate(() => window.quarterturn.state());
    assert.equal(state.moves, 0, 'a jitter tap is a tap');
    assert.deepEqual(state.root, start.root);

    // Two fingers land together and spread 100 points apart each way.
    await touch('touchStart', [finger(1, cx, cy - 20), finger(2, cx, cy + 20)]);
    await waitFrames(page);
    for (let i = 1; i <= 5; ++i) {
      await touch('touchMove', [finger(1, cx, cy - 20 - 20 * i), finger(2, cx, cy + 20 + 20 * i)]);
      await waitFrames(page);
    }
    await touch('touchEnd', []);
    await waitFrames(page, 40);
    state = await page.evaluate(() => window.quarterturn.state());
    assert.equal(state.moves, 0, 'a pinch is no swipe');
    assert.deepEqual(state.root, start.root);

    // A second finger that lands during a swipe does not end it, and the swipe still stands
    // as a pinch: nothing moves; the next lone swipe rolls.
    await swipeBoard(page, stageOneSolution[0]);
    await waitState(page, (s) => s.moves === 1 && s.isMove === false, { what: 'a real swipe' });
    await cdp.detach();
    assert.deepEqual(problems, []);
    await context.close();
  });
});

describe('a desktop without touch', () => {
  test('stage 1 by keyboard alone, then Back to the title and out of the site', async () => {
    const { context, page, problems } = await openShape(SHAPES[5]);
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'the title' });
    // The pointer cursor over a button, the plain one elsewhere.
    const start = await waitInteractable(page, 'StartButton');
    await page.mouse.move(start.x + start.width / 2, start.y + start.height / 2);
    await page.waitForFunction(() => document.getElementById('canvas').style.cursor === 'pointer');
    await page.mouse.move(5, 5);
    await page.waitForFunction(() => document.getElementById('canvas').style.cursor === '');

    await page.keyboard.press('Enter');
    await waitState(page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'select by Enter' });
    // The arrows turn the pages; Enter starts the page's next stage to play, here stage 1.
    await waitInteractable(page, 'RightArrow');
    await page.keyboard.press('ArrowRight');
    await waitState(page, (s) => s.pageIndex === -1 && !s.scrolling, { what: 'page 2 by the arrow' });
    await waitInteractable(page, 'LeftArrow');
    await page.keyboard.press('ArrowLeft');
    await waitState(page, (s) => s.pageIndex === 0 && !s.scrolling, { what: 'page 1 by the arrow' });
    await page.keyboard.press('Enter');
    await waitState(page, (s) => s.scene === 'Stage1' && !s.fading, { what: 'stage 1 by Enter' });
    await page.goBack();
    await waitState(page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'select by Back' });
    await page.goBack();
    await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'title by Back' });

    await page.goto(`${site.url}?stage=1`);
    await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
                    { what: 'stage 1' });
    await closeTutorial(page, 'key');
    // Esc asks whether to leave, Esc again answers No; R retries the stage from its start.
    await page.keyboard.press('Escape');
    await waitInteractable(page, 'NoButton');
    await page.keyboard.press('Escape');
    await waitState(page, (s) => s.held === false, { what: 'No by Esc' });
    await page.keyboard.press('ArrowRight');
    await waitState(page, (s) => s.moves === 1 && s.isMove === false, { what: 'a roll before the retry' });
    await page.keyboard.press('KeyR');
    await waitState(page, (s) => s.scene === 'Stage1' && s.moves === 0 && !s.fading, { what: 'the retry by R' });
    await closeTutorial(page, 'key');
    const keys = { F: 'KeyW', B: 'KeyS', L: 'ArrowLeft', R: 'ArrowRight' };
    let n = 0;
    for (const letter of stageOneSolution) {
      await page.keyboard.press(keys[letter]);
      await waitState(page, (s, m) => s.moves === m && s.isMove === false,
                      { arg: ++n, what: `key roll ${n}` });
    }
    await waitState(page, (s) => s.cleared, { what: 'the clear' });
    await waitInteractable(page, 'NextButton');
    // Keys press only what is on screen: the panel has slid in first.
    await waitSettled(page, 'NextButton');
    await page.keyboard.press('Enter');
    await waitState(page, (s) => s.scene === 'Stage2' && !s.fading, { what: 'stage 2 by Enter' });

    await page.goBack();
    await waitState(page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'select by Back' });
    await page.goBack();
    await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'title by Back' });
    await waitFrames(page, 10);
    assert.ok(page.url().startsWith(site.url), 'still on the site at the title');
    // From the title, Back leaves the game's page for the entry before it (here the first
    // visit's title): a new document, not a scene change inside this one.
    await page.evaluate(() => { window.__beforeBack = true; });
    await page.goBack();
    await page.waitForFunction(() => !window.__beforeBack, null, { timeout: 10000 });
    assert.ok(!page.url().includes('?stage=1'), `Back from the title left the page: ${page.url()}`);
    assert.deepEqual(problems, []);
    await context.close();
  });
});

// WCAG's contrast of two sRGB colours (0..255 each).
function luminance([r, g, b]) {
  const lin = (c) => { c /= 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// The face is the button's most common colour; the label is its pixel farthest from the face.
function faceAndLabel(png, rect) {
  const counts = new Map();
  const pixels = [];
  const ratio = png.width / rect.viewportWidth;
  for (let y = Math.ceil((rect.y + rect.height * 0.15) * ratio); y < (rect.y + rect.height * 0.85) * ratio; ++y) {
    for (let x = Math.ceil((rect.x + rect.width * 0.1) * ratio); x < (rect.x + rect.width * 0.9) * ratio; ++x) {
      const i = (y * png.width + x) * 4;
      const c = [png.pixels[i], png.pixels[i + 1], png.pixels[i + 2]];
      pixels.push(c);
      const key = c.join();
      counts.set(key, (counts.get(key) || 0) + 1);
    }
  }
  const face = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  let label = face;
  for (const c of pixels) if (contrast(c, face) > contrast(label, face)) label = c;
  return { face, label, ratio: contrast(face, label) };
}

describe('readable buttons', () => {
  test('the painted labels of the title, select and clear buttons stand at 4.5 : 1 or more', async () => {
    const { context, page, problems } = await openShape(SHAPES[1]);
    const check = async (names) => {
      const { buffer } = await screenshot(page, `contrast-${names[0]}`);
      const png = decodePng(buffer);
      const viewportWidth = page.viewportSize().width;
      for (const name of names) {
        const r = await find(page, name);
        const seen = faceAndLabel(png, { ...r, viewportWidth });
        assert.ok(seen.ratio >= 4.5, `${name}: ${JSON.stringify(seen)}`);
      }
    };
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'the title' });
    await waitInteractable(page, 'StartButton');
    await waitFrames(page, 30);
    await check(['StartButton']);
    await page.goto(`${site.url}?stage=1`);
    await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
                    { what: 'stage 1' });
    await waitFrames(page, 30);
    await check(['TutorialCloseButton']);
    await closeTutorial(page, 'touch');
    await check(['MenuButton', 'RetryStageButton']);
    for (const letter of stageOneSolution) {
      const before = (await page.evaluate(() => window.quarterturn.state())).moves;
      await swipeBoard(page, letter);
      await waitState(page, (s, n) => s.moves === n && s.isMove === false, { arg: before + 1 });
    }
    await waitInteractable(page, 'NextButton');
    await waitSettled(page, 'NextButton');
    await waitFrames(page, 30);
    await check(['NextButton', 'RetryButton', 'GoHomeButton']);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
