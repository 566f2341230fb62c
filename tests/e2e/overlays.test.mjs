// The controls around the board on a phone: the tutorial that holds the piece until it is
// closed, the confirm dialog both ways, the one-tap retry, and the maintenance panel's jump.
// Screenshots of each overlay go to build/web/e2e.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';

import {
  browser, find, openPhone, screenshot, shareSiteAndBrowser, site, swipeBoard, tap, waitFrames,
  waitSettled, waitState,
} from './harness.mjs';

shareSiteAndBrowser();

describe('overlays on a phone', () => {
  test('the basics tutorial holds the piece until it is closed, then the piece rolls', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(`${site.url}?stage=1`);
    let state = await waitState(page, (s) => s.scene === 'Stage1' && !s.fading && s.tutorial !== undefined,
                                { what: 'stage 1' });
    assert.equal(state.tutorial, 'basics');
    assert.equal(state.held, true);
    await waitSettled(page, 'TutorialCloseButton');
    await waitFrames(page, 160);  // the pictures have faded in
    await screenshot(page, 'overlay-tutorial-basics');
    await swipeBoard(page, 'R');
    await waitFrames(page, 40);
    state = await waitState(page, (s) => !s.fading && s.isMove === false, { what: 'idle' });
    assert.equal(state.moves, 0, 'a swipe under the tutorial moves nothing');
    // The second page, by the arrow.
    await tap(page, 'TutorialRightArrow');
    await waitSettled(page, 'TutorialLeftArrow');
    await screenshot(page, 'overlay-tutorial-basics-page2');
    await tap(page, 'TutorialCloseButton');
    state = await waitState(page, (s) => s.tutorial === null && s.held === false, { what: 'closed' });
    await swipeBoard(page, 'R');
    state = await waitState(page, (s) => s.moves === 1, { what: 'one roll', timeout: 5000 });
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('menu, No keeps playing; retry resets the counter; menu, Yes fades to the select screen',
       async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(`${site.url}?stage=2`);
    await waitState(page, (s) => s.scene === 'Stage2' && !s.fading && s.isMove === false, { what: 'stage 2' });
    await swipeBoard(page, 'R');
    await waitState(page, (s) => !s.fading && s.isMove === false && (s.moves >= 1 || s.root[0] !== 1), { what: 'a roll or a refusal' });
    const before = (await waitState(page, (s) => !s.fading && s.isMove === false)).moves;

    await tap(page, 'MenuButton');
    await waitSettled(page, 'NoButton');
    assert.equal((await waitState(page, (s) => s.held === true)).held, true);
    await screenshot(page, 'overlay-confirm');
    await tap(page, 'NoButton');
    await waitState(page, (s) => s.held === false, { what: 'released' });
    assert.equal(await find(page, 'NoButton'), null);

    if (before > 0) {
      await tap(page, 'RetryStageButton');
      await waitState(page, (s) => s.scene === 'Stage2' && s.moves === 0 && !s.fading && s.isMove === false,
                      { what: 'the stage again, no moves' });
    }
    await screenshot(page, 'overlay-stage-controls');

    await tap(page, 'MenuButton');
    await tap(page, 'YesButton');
    await waitState(page, (s) => s.fading === true, { what: 'the fade', timeout: 3000 });
    await waitState(page, (s) => s.scene === 'StageSelect' && !s.fading, { what: 'the select screen' });
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('?debug=1 jumps to stage 12 through the maintenance field', async () => {
    const { context, page, problems } = await openPhone(browser);
    await page.goto(`${site.url}?debug=1`);
    await waitState(page, (s) => s.scene === 'Title' && !s.fading, { what: 'the title' });
    await waitSettled(page, 'JumpButton');
    const field = await find(page, 'JumpField');
    await page.touchscreen.tap(field.x + field.width / 2, field.y + field.height / 2);
    await page.keyboard.type('12');
    await waitFrames(page, 3);
    await screenshot(page, 'overlay-maintenance');
    await tap(page, 'JumpButton');
    await waitState(page, (s) => s.scene === 'Stage12', { what: 'stage 12' });
    assert.deepEqual(problems, []);
    // Without the parameter there is no panel.
    await page.goto(site.url);
    await waitState(page, (s) => s.scene === 'Title' && !s.fading);
    assert.equal(await find(page, 'JumpField'), null);
    await context.close();
  });
});
