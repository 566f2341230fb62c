// The web store's saved progress under faults, in the browser: a damaged entry, a damaged copy
// that cannot be stored, a full quota, a read that throws, a NUL inside the text, and two tabs
// on one store. In every row what was intact survives and nothing stored is lost.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  browser, openPhone, shareSiteAndBrowser, site, storedSolution, swipeBoard, tap, waitState,
} from './harness.mjs';

const KEY = 'quarterturn-prefs';
const DAMAGED = 'quarterturn-prefs.damaged-';

shareSiteAndBrowser();

// A boolean array entry: tag 2, the count little-endian, the bits; in Base64.
function boolArray(count, trueUpTo) {
  const bytes = [2, count & 255, (count >> 8) & 255, 0, 0];
  for (let i = 0; i < (count + 7) >> 3; ++i) bytes.push(0);
  for (let i = 0; i < trueUpTo; ++i) bytes[5 + (i >> 3)] |= 1 << (i & 7);
  return Buffer.from(bytes).toString('base64');
}

// The store's text of a save with the first `cleared` of 50 stages cleared.
function saveText(cleared) {
  return [
    'quarterturn-prefs 1',
    `s\tClearEffect\t${boolArray(50, 0)}`,
    `s\tMission\t${boolArray(50, cleared)}`,
    `s\tSelectOK\t${boolArray(50, cleared + 1)}`,
    `s\tStage\t${boolArray(50, cleared)}`,
    'i\tStageCount_highBits\t0',
    'i\tStageCount_lowBits\t50',
    'end',
    '',
  ].join('\n');
}

// A phone page whose storage holds `slot` (and nothing else of ours) before the game starts;
// `faults` runs in the page before the game on every load.
async function openWith(slot, faults = null) {
  const opened = await openPhone(browser);
  await opened.page.goto(site.url);
  // Once the game has started here it has read the store; only then is the entry put in.
  await waitState(opened.page, (s) => s.scene === 'Title', { what: 'the first title' });
  await opened.page.evaluate(([key, text]) => {
    localStorage.clear();
    if (text !== null) localStorage.setItem(key, text);
  }, [KEY, slot]);
  if (faults) await opened.context.addInitScript(faults);
  await opened.page.goto(site.url);
  await waitState(opened.page, (s) => s.scene === 'Title', { what: 'the title' });
  return opened;
}

const storage = (page) => page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
const errors = (page) => page.evaluate(() => window.quarterturn.errors());
const cleared = (progress) => progress.stage.filter(Boolean).length;

// Stage 1 solved from the address with its stored solution, as a player's clear writes the
// store.
const stageOneSolution = storedSolution(1);

async function clearStageOne(page) {
  await page.goto(`${site.url}?stage=1`);
  const start = await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.isMove === false,
                                { what: 'stage 1' });
  if (start.tutorial) {
    await tap(page, 'TutorialCloseButton');
    await waitState(page, (s) => s.held === false, { what: 'the tutorial closed' });
  }
  for (let i = 0; i < stageOneSolution.length; ++i) {
    await swipeBoard(page, stageOneSolution[i]);
    if (i + 1 < stageOneSolution.length)
      await waitState(page, (s, n) => s.moves === n && s.isMove === false,
                      { arg: i + 1, what: `roll ${i + 1}` });
  }
  await waitState(page, (s) => s.cleared, { what: 'the clear' });
}

describe('saved progress in the browser', () => {
  test('a damaged entry keeps what parses, and each damage is kept under its own name',
       async () => {
    const damaged = saveText(13).slice(0, -5);
    const { context, page } = await openWith(damaged);
    const progress = await page.evaluate(() => window.quarterturn.progress());
    assert.equal(cleared(progress), 13);
    const stored = await storage(page);
    const copies = Object.keys(stored).filter((k) => k.startsWith(DAMAGED));
    assert.equal(copies.length, 1);
    assert.equal(stored[copies[0]], damaged, 'the damage is kept as it was');
    assert.ok(stored[KEY].endsWith('\nend\n'), 'the salvaged state is saved whole');
    const lines = (await errors(page)).filter((e) => e.startsWith('LocalStoragePrefs'));
    assert.equal(lines.length, 1);
    assert.ok(lines[0].includes(`kept under ${copies[0]}`), lines[0]);

    // A second damage gets a copy of its own; the first copy is untouched.
    await page.evaluate(([key]) => localStorage.setItem(key, 'garbage'), [KEY]);
    await page.reload();
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
    const again = await storage(page);
    const copies2 = Object.keys(again).filter((k) => k.startsWith(DAMAGED)).sort();
    assert.equal(copies2.length, 2);
    assert.equal(again[copies[0]], damaged);
    assert.ok(copies2.some((k) => again[k] === 'garbage'));
    await context.close();
  });

  test('when the copy of a damaged entry cannot be stored, the entry is left as it is',
       async () => {
    const damaged = saveText(13).slice(0, -5);
    const { context, page } = await openWith(damaged, () => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (String(key).startsWith('quarterturn-prefs.damaged-'))
          throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
    });
    assert.equal(cleared(await page.evaluate(() => window.quarterturn.progress())), 13);
    await clearStageOne(page);
    const stored = await storage(page);
    assert.equal(stored[KEY], damaged, 'nothing written over the damage');
    const lines = (await errors(page)).filter((e) => e.startsWith('LocalStoragePrefs'));
    assert.ok(lines.length >= 1 && lines.every((l) => !l.includes('kept under')), lines.join('\n'));
    await context.close();
  });

  test('a full quota still loads the progress and changes nothing stored', async () => {
    const save = saveText(13);
    const { context, page } = await openWith(save, () => {
      Storage.prototype.setItem = function () {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      };
    });
    assert.equal(cleared(await page.evaluate(() => window.quarterturn.progress())), 13);
    await clearStageOne(page);
    assert.equal((await storage(page))[KEY], save);
    const lines = (await errors(page)).filter((e) => e.startsWith('LocalStoragePrefs'));
    assert.equal(lines.length, 1, lines.join('\n'));
    assert.ok(lines[0].includes('could not save'), lines[0]);
    await context.close();
  });

  test('a read that throws is never taken for nothing stored', async () => {
    const save = saveText(13);
    const { context, page } = await openWith(save, () => {
      window.__realGetItem = Storage.prototype.getItem;
      Storage.prototype.getItem = function () {
        throw new DOMException('read failed', 'UnknownError');
      };
    });
    await clearStageOne(page);
    const stored = await page.evaluate((key) => window.__realGetItem.call(localStorage, key), KEY);
    assert.equal(stored, save);
    const lines = (await errors(page)).filter((e) => e.startsWith('LocalStoragePrefs'));
    assert.ok(lines.some((l) => l.includes('could not be read')), lines.join('\n'));
    await context.close();
  });

  test('a NUL inside the entry does not cut it short', async () => {
    const save = saveText(13);
    const withNul = save.replace('end\n', '\u0000junk\ni\tCurPage_highBits\t-1\ni\tCurPage_lowBits\t-3\nend\n');
    const { context, page } = await openWith(withNul);
    const progress = await page.evaluate(() => window.quarterturn.progress());
    assert.equal(cleared(progress), 13);
    assert.equal(progress.curPage, -3, 'the lines after the NUL were read');
    await context.close();
  });

  test('two tabs: one never takes back the other\'s clear, and sees it on the select screen',
       async () => {
    const { context, page: first } = await openWith(saveText(0));
    const second = await context.newPage();
    await second.goto(site.url);
    await waitState(second, (s) => s.scene === 'Title', { what: 'the second tab' });

    await clearStageOne(first);
    await first.waitForFunction(() => window.quarterturn.progress().stage[0] === true);

    // The second tab, open since before the clear, goes to the select screen and into stage 2.
    await second.bringToFront();
    await second.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await tap(second, 'StartButton');
    await waitState(second, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'select' });
    const seen = await second.evaluate(() => window.quarterturn.progress());
    assert.equal(seen.stage[0], true, "the other tab's clear is shown");
    await tap(second, 'Stage02');
    await waitState(second, (s) => s.scene === 'Stage2', { what: 'stage 2' });
    const stored = await first.evaluate(() => window.quarterturn.progress());
    const slot = await storage(first);
    assert.ok(slot[KEY].includes(`s\tStage\t${boolArray(50, 1)}`), slot[KEY]);
    assert.equal(stored.stage[0], true);
    await context.close();
  });
});
