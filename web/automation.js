// window.quarterturn: the web build's automation hooks, for end-to-end tests and for people
// debugging on a phone. They read state and locate things and never act: tests play through
// real touches. Each answer is JSON made by the program (src/app/automation.h); every hook
// returns null until the game has started.
(function () {
  function started() {
    return typeof calledRun !== 'undefined' && calledRun;
  }
  function ask(name) {
    if (!started()) return null;
    return JSON.parse(UTF8ToString(Module[name]()));
  }
  window.quarterturn = {
    // { scene, sceneIndex, moves, par, root, cubes, isMove, goal, cleared, curStage, held,
    //   tutorial, hint, hints, curPage, pageIndex, scrolling, fading, music, musicOn,
    //   effectsOn }: held is true while the piece ignores swipes (a tutorial or the confirm
    //   dialog is up), tutorial the open overlay's name or null, hint the last hinted direction
    //   or null, hints the hints used on this stage; on the stage select pageIndex is the
    //   strip's page index (0, -1, ...) and scrolling is true while a page scroll animates, both
    //   null elsewhere; musicOn and effectsOn are the sound settings.
    state: function () { return ask('_QuarterturnState'); },
    // { x, y, width, height, active, interactable } in CSS pixels of the viewport, or null.
    // Names the tests rely on: "StartButton"; on the stage select "Stage01" ... "Stage50",
    // "RightArrow", "LeftArrow", "PageNumber", "Picture01" ... "Picture50" (stage-clear
    // pieces), "Mission01" ... "Mission50" (mission pieces); in a stage "Player 1",
    // "StageWorldLabel", and on the clear screen "NextButton", "RetryButton", "GoHomeButton",
    // "NewRetryButton", "NewGoHomeButton".
    find: function (name) {
      if (!started()) return null;
      const text = String(name);
      const size = lengthBytesUTF8(text) + 1;
      const pointer = _malloc(size);
      stringToUTF8(text, pointer, size);
      try {
        return JSON.parse(UTF8ToString(Module['_QuarterturnFind'](pointer)));
      } finally {
        _free(pointer);
      }
    },
    // The text of the named object (an input field, a label, a button's label), or null.
    text: function (name) {
      if (!started()) return null;
      const value = String(name);
      const size = lengthBytesUTF8(value) + 1;
      const pointer = _malloc(size);
      stringToUTF8(value, pointer, size);
      try {
        return JSON.parse(UTF8ToString(Module['_QuarterturnText'](pointer)));
      } finally {
        _free(pointer);
      }
    },
    // Every label drawn now, in draw order: [{ name, text, fontSize, alpha, x, y, width,
    // height, box, parent }], fontSize the em size in CSS pixels (as a browser sizes fonts),
    // x ... height the bounds of the glyphs' ink, box the label's own rectangle and parent its
    // parent's, all in CSS pixels of the viewport.
    texts: function () { return ask('_QuarterturnTexts') || []; },
    // { stageCount, stage, mission, selectOk, clearEffect, curPage } from the saved progress.
    progress: function () { return ask('_QuarterturnProgress'); },
    // Every debug-log line so far, in order; errors() the same for the error log.
    log: function () { return ask('_QuarterturnLog') || []; },
    errors: function () { return ask('_QuarterturnErrors') || []; },
    // { frames, firstFrameAt, work, interval }: frames drawn, when the first was done (ms since
    // navigation), and for the most recent ones the milliseconds of work and since the one
    // before.
    frames: function () { return ask('_QuarterturnFrames'); },
  };
})();
