// The player's helpers in the web build, through real touches: undo twice, then hints followed
// to the clear in the par with the clear screen's note; the sound settings survive a reload;
// a progress code copied in one browser profile and entered in another brings the progress.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  browser, find, log, openPhone, screenshot, shareSiteAndBrowser, site, storedSolution, swipeBoard,
  tap, waitFrames, waitInteractable, waitSettled, waitState,
} from './harness.mjs';

shareSiteAndBrowser();

async function openStage(page, number) {
  await page.goto(`${site.url}?stage=${number}`);
  const state = await waitState(
    page, (s, n) => s.scene === `Stage${n}` && !s.fading && s.isMove === false,
    { arg: number, what: `stage ${number}` });
  if (state.tutorial === null) return state;
  await tap(page, 'TutorialCloseButton');
  return waitState(page, (s) => s.tutorial === null && !s.held, { what: 'the tutorial closed' });
}

const hintLines = async (page) => (await log(page)).filter((l) => l.startsWith('hint: '));

// A tap on an object that is not a button (a text field).
async function tapObject(page, name) {
  const r = await find(page, name);
  assert.ok(r && r.active, `${name}: ${JSON.stringify(r)}`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

async function openSettings(page) {
  await tap(page, 'SettingsButton');
  await waitInteractable(page, 'MusicToggle');
}

describe('hint, undo, settings and progress code on a phone', () => {
  test('undo twice, then the hints lead to the clear in the par', async () => {
    const { context, page, problems } = await openPhone(browser);
    await openStage(page, 6);
    await waitFrames(page, 5);  // the first idle frames join the starting shape
    const start = await page.evaluate(() => window.quarterturn.state());
    assert.equal(start.hints, 0);
    assert.equal(start.hint, null);
    const letters = storedSolution(6);
    for (let i = 0; i < 2; ++i) {
      await swipeBoard(page, letters[i]);
      await waitState(page, (s, n) => s.moves === n && !s.isMove, { arg: i + 1, what: `roll ${i + 1}` });
    }
    for (let i = 2; i > 0; --i) {
      await tap(page, 'UndoButton');
      await waitState(page, (s, n) => s.moves === n && !s.isMove, { arg: i - 1, what: `undo to ${i - 1}` });
    }
    await waitFrames(page, 3);  // the rebuilt scene's first frame replays and walks
    const back = await page.evaluate(() => window.quarterturn.state());
    assert.deepEqual(back.cubes, start.cubes);
    await waitFrames(page, 5);
    assert.equal((await find(page, 'UndoButton')).interactable, false, 'nothing left to undo');

    let given = 0;
    for (let guard = 0; guard < 3 * start.par; ++guard) {
      const now = await page.evaluate(() => window.quarterturn.state());
      if (now.goal) break;
      await tap(page, 'HintButton');
      await page.waitForFunction((n) => window.quarterturn.log().filter((l) => l.startsWith('hint: ')).length > n,
                                 given, { polling: 'raf', timeout: 20000 });
      given += 1;
      const lines = await hintLines(page);
      const letter = lines[lines.length - 1].slice('hint: '.length);
      const hinted = await waitState(page, (s) => s.hint !== null, { what: 'the hint' });
      assert.equal(hinted.hint, letter);
      assert.equal(hinted.hints, given);
      if (given === 1) {
        const arrow = await find(page, 'HintArrow');
        assert.ok(arrow && arrow.active, JSON.stringify(arrow));
        await screenshot(page, 'hint-arrow');
      }
      await swipeBoard(page, letter);
      await waitState(page, (s) => !s.isMove, { what: `the hinted ${letter}` });
    }
    const cleared = await waitState(page, (s) => s.goal && s.cleared, { what: 'the clear' });
    assert.equal(cleared.moves, cleared.par);
    await waitInteractable(page, 'NextButton');
    await waitSettled(page, 'NextButton');
    const note = await find(page, 'WithHints');
    assert.ok(note && note.active, JSON.stringify(note));
    assert.equal(await page.evaluate(() => window.quarterturn.text('WithHints')), 'with hints');
    await screenshot(page, 'clear-with-hints');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('the sound settings survive a reload, and the storage is asked to persist', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
    await page.waitForFunction(() => window.quarterturn.log().some((l) => l.startsWith('storage: persist')),
                               null, { timeout: 20000 });
    await openSettings(page);
    await screenshot(page, 'settings');
    await tap(page, 'MusicToggle');
    await tap(page, 'EffectsToggle');
    const off = await waitState(page, (s) => !s.musicOn && !s.effectsOn, { what: 'both off' });
    assert.equal(off.musicOn, false);
    await page.reload();
    const again = await waitState(page, (s) => s.scene === 'Title', { what: 'the title again' });
    assert.equal(again.musicOn, false);
    assert.equal(again.effectsOn, false);
    await openSettings(page);
    assert.equal(await page.evaluate(() => window.quarterturn.text('MusicToggle')), 'Music: off');
    assert.equal(await page.evaluate(() => window.quarterturn.text('EffectsToggle')), 'Effects: off');
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('a progress code copied in one profile and entered in another brings the progress', async () => {
    const first = await openPhone(browser);
    await openStage(first.page, 1);
    for (const letter of storedSolution(1)) {
      await swipeBoard(first.page, letter);
      await waitState(first.page, (s) => !s.isMove, { what: letter });
    }
    await waitState(first.page, (s) => s.cleared, { what: 'the clear' });
    await waitInteractable(first.page, 'NextButton');
    assert.equal((await first.page.evaluate(() => window.quarterturn.progress())).stage[0], true);
    await first.page.goto(site.url);
    await waitState(first.page, (s) => s.scene === 'Title', { what: 'the title' });
    await openSettings(first.page);
    await tap(first.page, 'ProgressCodeCopy');
    await first.page.waitForFunction(() => (window.quarterturn.text('ProgressCodeText') || '').length > 10);
    const code = await first.page.evaluate(() => window.quarterturn.text('ProgressCodeText'));
    assert.match(code, /^[A-Za-z0-9_-]+$/);
    await screenshot(first.page, 'progress-code');
    await first.context.close();

    const second = await openPhone(browser);
    await second.page.goto(site.url);
    await waitState(second.page, (s) => s.scene === 'Title', { what: 'the title' });
    assert.notEqual((await second.page.evaluate(() => window.quarterturn.progress())).stage[0], true);
    await openSettings(second.page);
    // A bad code first: refused, nothing saved.
    second.page.once('dialog', (d) => d.accept('not-a-code!'));
    await tapObject(second.page, 'ProgressCodeField');
    await second.page.waitForFunction(() => window.quarterturn.text('ProgressCodeField') === 'not-a-code!');
    await tap(second.page, 'ProgressCodeApply');
    await second.page.waitForFunction(
      () => window.quarterturn.text('ProgressCodeMessage') === 'That is not a progress code');
    assert.notEqual((await second.page.evaluate(() => window.quarterturn.progress())).stage[0], true);
    second.page.once('dialog', (d) => d.accept(code));
    await tapObject(second.page, 'ProgressCodeField');
    await second.page.waitForFunction((c) => window.quarterturn.text('ProgressCodeField') === c, code);
    await tap(second.page, 'ProgressCodeApply');
    await second.page.waitForFunction(
      () => window.quarterturn.text('ProgressCodeMessage') === 'Progress code applied');
    await screenshot(second.page, 'progress-code-applied');
    const brought = await second.page.evaluate(() => window.quarterturn.progress());
    assert.equal(brought.stage[0], true);
    assert.equal(brought.mission[0], true);
    assert.equal(brought.selectOk[1], true);
    // Kept across a reload of the second profile, and stage 2 opens on its select screen.
    await second.page.reload();
    await waitState(second.page, (s) => s.scene === 'Title', { what: 'the title after reload' });
    await tap(second.page, 'StartButton');
    await waitState(second.page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'select' });
    const stage2 = await waitInteractable(second.page, 'Stage02');
    assert.equal(stage2.interactable, true);
    await screenshot(second.page, 'select-after-code');
    assert.deepEqual(second.problems, []);
    await second.context.close();
  });
});
