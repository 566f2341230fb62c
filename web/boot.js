// Starts the game on the page: the program's module settings, the offline service worker, and
// the few browser gestures that CSS alone cannot switch off.
'use strict';

// Moments of the start-up on the page's timeline, read by the benchmark (bench/web_bench.mjs).
function qtMark(name) {
  if (window.performance && performance.mark) performance.mark('qt:' + name);
}
qtMark('page');

// The program's WebAssembly is fetched and compiled from here, while the program's script is
// still on its way: the browser compiles it as it streams in, on threads of its own.
var qtWasm = typeof WebAssembly === 'object' && WebAssembly.compileStreaming
  ? WebAssembly.compileStreaming(fetch('quarterturn.wasm', { credentials: 'same-origin' }))
  : null;
if (qtWasm) qtWasm.catch(function () {});  // the program asks again below

// The WebGL 2 context is made now too, in the time the download and the compilation take; the
// program's own request for it (RunWeb) then gets this one. Its attributes are the ones RunWeb
// asks for, with the canvas sized as CanvasFit sizes it (at most 2 pixels per CSS pixel and
// 1920 x 1080), since antialiasing depends on that size and cannot change once it is made.
(function () {
  var canvas = document.getElementById('canvas');
  if (!canvas || !canvas.getContext) return;
  var box = canvas.getBoundingClientRect();
  var cssWidth = Math.max(box.width, 1), cssHeight = Math.max(box.height, 1);
  var dpr = window.devicePixelRatio || 1;
  var ratio = dpr > 0 ? Math.min(dpr, 2) : 1;
  var w = cssWidth * ratio, h = cssHeight * ratio;
  var scale = Math.min(1, 1920 / Math.max(w, h), 1080 / Math.min(w, h));
  canvas.width = Math.max(1, Math.round(w * scale));
  canvas.height = Math.max(1, Math.round(h * scale));
  try {
    canvas.getContext('webgl2', {
      alpha: false, depth: true, stencil: false,
      antialias: canvas.width / cssWidth < 1.5,
      premultipliedAlpha: true, preserveDrawingBuffer: false,
      powerPreference: 'high-performance', failIfMajorPerformanceCaveat: false,
    });
  } catch (e) {
    // No WebGL 2: the program finds out for itself and says so on the page.
  }
  qtMark('page-context');
})();

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  // The program has set up its loop; the canvas is live.
  postRun: [function () {
    if (!document.documentElement.classList.contains('webgl-missing'))
      document.documentElement.classList.add('running');
  }],
  // The program's script has run and asks for its WebAssembly: the module compiled above, or
  // (where that failed) a fresh streamed download.
  instantiateWasm: function (imports, done) {
    qtMark('script');
    var compiled = qtWasm ? qtWasm.catch(function () {
      return WebAssembly.compileStreaming(fetch('quarterturn.wasm', { credentials: 'same-origin' }));
    }) : fetch('quarterturn.wasm', { credentials: 'same-origin' })
      .then(function (response) { return response.arrayBuffer(); })
      .then(function (bytes) { return WebAssembly.compile(bytes); });
    compiled
      .then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          qtMark('wasm');
          done(instance, module);
        });
      })
      .catch(function (e) {
        console.error('The game could not be loaded: ' + e);
        document.documentElement.classList.add('failed');
      });
    return {};
  },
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
