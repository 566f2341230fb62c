// The title and the paged stage select on a phone, through real touches: the start button
// waits for the title's cover, the strip turns pages by a swipe and by the arrows, the page is
// kept across a reload, and a stage cleared by swipes comes home with its button changed and
// its picture piece fading in.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  browser, find, openPhone, screenshot, shareSiteAndBrowser, site, storedSolution, swipe,
  swipeBoard, tap, waitFrames, waitInteractable, waitSettled, waitState,
} from './harness.mjs';
import { decodePng } from './png.mjs';

const stage21Solution = storedSolution(21);

shareSiteAndBrowser();

// Saved progress in the web store's text form (one localStorage entry): stages 1 to 20
// cleared within par with their pictures already shown, stage 21 open, 50 stages.
function progressText() {
  const bools = (n, on) => {
    const bytes = [2, n & 0xff, (n >> 8) & 0xff, 0, 0];
    for (let i = 0; i < (n + 7) >> 3; ++i) bytes.push(0);
    for (let i = 0; i < n; ++i) if (on(i + 1)) bytes[5 + (i >> 3)] |= 1 << (i % 8);
    return Buffer.from(bytes).toString('base64');
  };
  const lines = [
    'quarterturn-prefs 1',
    `s\tClearEffect\t${bools(50, (s) => s <= 20)}`,
    `s\tMission\t${bools(50, (s) => s <= 20)}`,
    `s\tSelectOK\t${bools(50, (s) => s <= 21)}`,
    `s\tStage\t${bools(50, (s) => s <= 20)}`,
    'i\tStageCount_highBits\t0',
    'i\tStageCount_lowBits\t50',
    'end',
  ];
  return lines.join('\n') + '\n';
}

// The mean colour (0..255) of a named object's rectangle on screen.
async function meanColour(page, name) {
  const r = await find(page, name);
  const clip = { x: r.x + r.width * 0.15, y: r.y + r.height * 0.15,
                 width: r.width * 0.7, height: r.height * 0.7 };
  const { pixels } = decodePng(await page.screenshot({ clip }));
  const sum = [0, 0, 0];
  const n = pixels.length / 4;
  for (let i = 0; i < pixels.length; i += 4) for (let k = 0; k < 3; ++k) sum[k] += pixels[i + k];
  return sum.map((v) => v / n);
}

const colourDistance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);

async function toSelect(page) {
  await tap(page, 'StartButton');
  return waitState(page, (s) => s.scene === 'StageSelect' && !s.fading && !s.scrolling,
                   { what: 'the stage select' });
}

describe('title and stage select on a phone', () => {
  test('pages turn by swipe and arrow, the page is kept, and a new clear comes home', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title', { what: 'the title' });
    await page.evaluate((text) => localStorage.setItem('quarterturn-prefs', text), progressText());
    await page.reload();

    // Under the cover the start button takes no tap. The cover lasts one second of game time
    // and a slow software renderer can spend most of it before the first answer: the tap is
    // tried again after a reload until it is seen to fall within the cover.
    let early = false;
    for (let attempt = 0; attempt < 3 && !early; ++attempt) {
      if (attempt > 0) await page.reload();
      await waitState(page, (t) => t.scene === 'Title', { what: 'the title after seeding' });
      const start = await find(page, 'StartButton');
      if (start.interactable) continue;
      await page.touchscreen.tap(start.x + start.width / 2, start.y + start.height / 2);
      await waitFrames(page, 3);
      early = !(await find(page, 'StartButton')).interactable;
      if (early) await screenshot(page, 'title-cover');
    }
    assert.ok(early, 'a tap landed while the cover was on');
    const after = await page.evaluate(() => window.quarterturn.state());
    assert.equal(after.scene, 'Title');
    assert.equal(after.fading, false, 'the early tap started no scene change');
    await waitInteractable(page, 'StartButton');
    await waitFrames(page, 45);
    await screenshot(page, 'title');

    let s = await toSelect(page);
    assert.deepEqual([s.curPage, s.pageIndex], [0, 0]);
    assert.equal((await find(page, 'LeftArrow')), null, 'no page before the first');
    assert.equal((await find(page, 'RightArrow')).active, true);
    assert.ok(await find(page, 'PageNumber'));
    await screenshot(page, 'select-page1');

    // A swipe to the left over more than half a page turns to page 2.
    const viewport = page.viewportSize();
    await swipe(page, { x: viewport.width * 0.75, y: viewport.height * 0.55 }, { x: -250, y: 0 });
    s = await waitState(page, (t) => t.pageIndex === -1 && !t.scrolling && t.curPage === 1,
                        { what: 'page 2 after the swipe' });
    assert.equal((await find(page, 'LeftArrow')).active, true);
    await screenshot(page, 'select-page2');

    await tap(page, 'RightArrow');
    s = await waitState(page, (t) => t.pageIndex === -2 && !t.scrolling && t.curPage === 2,
                        { what: 'page 3 after the arrow' });
    const stage21Button = await find(page, 'Stage21');
    assert.ok(stage21Button.x >= 0 && stage21Button.x + stage21Button.width <= viewport.width,
              JSON.stringify(stage21Button));
    await screenshot(page, 'select-page3');

    await page.reload();
    await waitState(page, (t) => t.scene === 'Title', { what: 'the title after the reload' });
    await waitInteractable(page, 'StartButton');
    s = await toSelect(page);
    assert.deepEqual([s.curPage, s.pageIndex], [2, -2], 'the reload opens on page 3 again');
    const openLook = await meanColour(page, 'Stage21');
    const emptySlot = await meanColour(page, 'Picture21');

    await tap(page, 'Stage21');
    const begin = await waitState(page, (t) => t.scene === 'Stage21' && !t.fading && t.isMove === false,
                                  { what: 'stage 21' });
    assert.equal(begin.moves, 0);
    assert.ok(await find(page, 'StageWorldLabel'), 'the world and stage label');
    await screenshot(page, 'stage21-start');
    if (begin.tutorial) {
      await tap(page, 'TutorialCloseButton');
      await waitState(page, (t) => t.held === false, { what: 'the tutorial closed' });
    }
    const letters = [...stage21Solution];
    for (let i = 0; i < letters.length; ++i) {
      await swipeBoard(page, letters[i]);
      await waitState(page, (t, n) => t.moves === n && (t.isMove === false || t.cleared),
                      { arg: i + 1, what: `roll ${i + 1}` });
    }
    await waitState(page, (t) => t.cleared, { what: 'the clear' });
    await waitSettled(page, 'GoHomeButton');
    await waitFrames(page, 200);  // the picture in the frame is opaque 2.5 s after the slide
    await screenshot(page, 'stage21-clear');

    await tap(page, 'GoHomeButton');
    await waitState(page, (t) => t.scene === 'StageSelect' && !t.fading,
                    { what: 'home after the clear' });
    assert.equal((await page.evaluate(() => window.quarterturn.state())).curPage, 2);
    const revealing = await meanColour(page, 'Picture21');
    await screenshot(page, 'select-reveal');
    await waitFrames(page, 120);
    const revealed = await meanColour(page, 'Picture21');
    await screenshot(page, 'select-after-reveal');
    const clearedLook = await meanColour(page, 'Stage21');
    assert.ok(colourDistance(revealed, emptySlot) > 20,
              `the piece shows: ${emptySlot} -> ${revealed}`);
    assert.ok(colourDistance(revealed, revealing) > 10,
              `the piece fades in after the screen opens: ${revealing} -> ${revealed}`);
    assert.ok(openLook[2] > openLook[0], `an open button is blue: ${openLook}`);
    assert.ok(clearedLook[0] > clearedLook[2],
              `cleared within par, the button turns gold: ${clearedLook}`);
    assert.deepEqual(problems, []);
    await context.close();
  });
});
