// Starts the game on the page: the program's module settings, the offline service worker, and
// the few browser gestures that CSS alone cannot switch off.
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  // The program has set up its loop; the canvas is live.
  postRun: [function () {
    if (!document.documentElement.classList.contains('webgl-missing'))
      document.documentElement.classList.add('running');
  }],
  onAbort: function () { document.documentElement.classList.add('failed'); },
};

// The service worker keeps every file of the game, so that it starts and plays offline after
// the first visit. Browsers allow it on https and on localhost only.
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('The game cannot be kept for offline play: ' + e);
    });
  });
}

// iOS pinch and double-tap zoom ignore touch-action; a long press would open a menu.
['gesturestart', 'gesturechange', 'dblclick', 'contextmenu'].forEach(function (type) {
  document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
});
