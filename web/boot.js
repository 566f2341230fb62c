// Starts the game on the page: the program's download with its progress, the WebGL 2 check, the
// program's module settings, the offline service worker, and the few browser gestures that CSS
// alone cannot switch off.
'use strict';

var root = document.documentElement;

// The loading words and bar are shown from this many milliseconds on, so that a start quicker
// than that (a fast connection, a cached download) does not flash them.
var qtWordsAfterMs = 300;
var qtWords = setTimeout(function () { root.classList.add('waiting'); }, qtWordsAfterMs);

// The offline service worker is registered once the page has loaded and the game has started
// (or cannot start): its own start and the downloads that fill its cache would otherwise share
// the moments of the game's first frame.
var qtWorker = { loaded: false, starting: true, asked: false };
function qtKeepOffline() {
  if (!qtWorker.loaded || qtWorker.starting || qtWorker.asked) return;
  qtWorker.asked = true;
  // Browsers allow it on https and on localhost only.
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  navigator.serviceWorker.register('sw.js').catch(function (e) {
    console.warn('The game cannot be kept for offline play: ' + e);
  });
}
function qtStartDone() {
  qtWorker.starting = false;
  qtKeepOffline();
}
function qtStartFailed() {
  root.classList.add('failed');
  qtStartDone();
}

// Download progress: bytes so far against the total when the server tells it, then 'Starting…'
// while the program compiles and sets up.
function showProgress(loaded, total, phase) {
  var fill = document.getElementById('progress-fill');
  var bar = document.getElementById('progress');
  var text = document.getElementById('loading-text');
  var bytes = document.getElementById('loading-bytes');
  if (!fill) return;
  var mb = function (n) { return (n / 1048576).toFixed(1) + ' MB'; };
  if (phase === 'starting') {
    fill.style.width = '100%';
    bar.setAttribute('aria-valuenow', '100');
    text.textContent = 'Starting…';
    bytes.textContent = '';
    return;
  }
  var share = total > 0 ? Math.min(1, loaded / total) : 0;
  fill.style.width = total > 0 ? (share * 100).toFixed(1) + '%' : '15%';
  bar.setAttribute('aria-valuenow', String(Math.round(share * 100)));
  bytes.textContent = total > 0 ? mb(loaded) + ' of ' + mb(total) : mb(loaded);
}

// The program's own size in bytes, written in when the site is assembled. A server that sends
// it compressed gives a Content-Length of the compressed body, while the stream below counts
// the program's bytes as they come out of it.
var qtWasmBytes = Number('@QT_WASM_BYTES@') || 0;

// The response itself goes to the compiler, which then reads its body as the browser receives
// it, with no script in between; its bytes are counted from a copy of the body (a copy the
// browser makes from the same download, not a second request).
function counted(response) {
  if (!response.ok) throw new Error('quarterturn.wasm: HTTP ' + response.status);
  var encoded = !!response.headers.get('Content-Encoding');
  var total = qtWasmBytes || (encoded ? 0 : Number(response.headers.get('Content-Length')) || 0);
  if (!response.body || !response.body.getReader || !response.clone) return response;
  var reader = response.clone().body.getReader();
  var loaded = 0;
  showProgress(0, total);
  (function count() {
    reader.read().then(function (step) {
      if (step.done) {
        showProgress(0, 0, 'starting');
        return;
      }
      loaded += step.value.length;
      showProgress(loaded, total);
      count();
    }, function () {});  // the download failed: the compiler says so
  })();
  return response;
}

var qtDownload = typeof AbortController === 'function' ? new AbortController() : null;
function fetchWasm() {
  return fetch('quarterturn.wasm', {
    credentials: 'same-origin', signal: qtDownload ? qtDownload.signal : undefined,
  }).then(counted);
}

// Moments of the start-up on the page's timeline, read by the benchmark (bench/web_bench.mjs).
function qtMark(name) {
  if (window.performance && performance.mark) performance.mark('qt:' + name);
}
qtMark('page');

// The program's WebAssembly is fetched and compiled from here, while the program's script is
// still on its way: the browser compiles it as it streams in, on threads of its own.
var qtWasm = typeof WebAssembly === 'object' && WebAssembly.compileStreaming
  ? WebAssembly.compileStreaming(fetchWasm())
  : null;
if (qtWasm) qtWasm.catch(function () {});  // the program asks again below

// The program's script is fetched from here too, and parsed as it arrives, while the WebGL 2
// context below is made; the script element added once the context is known then runs it from
// what was fetched.
var qtScriptAhead = document.createElement('link');
qtScriptAhead.rel = 'preload';
qtScriptAhead.as = 'script';
qtScriptAhead.href = 'quarterturn.js';
document.head.appendChild(qtScriptAhead);

// The WebGL 2 context is made now too, in the time the download and the compilation take; the
// program's own request for it (RunWeb) then gets this one. Its attributes are the ones RunWeb
// asks for, with the canvas sized as CanvasFit sizes it (at most 2 pixels per CSS pixel and
// 1920 x 1080), since antialiasing depends on that size and cannot change once it is made.
var qtHasWebGl2 = (function () {
  var canvas = document.getElementById('canvas');
  if (!canvas || !canvas.getContext) return false;
  var box = canvas.getBoundingClientRect();
  var cssWidth = Math.max(box.width, 1), cssHeight = Math.max(box.height, 1);
  var dpr = window.devicePixelRatio || 1;
  var ratio = dpr > 0 ? Math.min(dpr, 2) : 1;
  var w = cssWidth * ratio, h = cssHeight * ratio;
  var scale = Math.min(1, 1920 / Math.max(w, h), 1080 / Math.min(w, h));
  canvas.width = Math.max(1, Math.round(w * scale));
  canvas.height = Math.max(1, Math.round(h * scale));
  var context = null;
  try {
    context = canvas.getContext('webgl2', {
      alpha: false, depth: true, stencil: false,
      antialias: canvas.width / cssWidth < 1.5,
      premultipliedAlpha: true, preserveDrawingBuffer: false,
      powerPreference: 'high-performance', failIfMajorPerformanceCaveat: false,
    });
  } catch (e) {
    context = null;
  }
  qtMark('page-context');
  return !!context;
})();

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  // The program has set up its loop; the canvas is live.
  postRun: [function () {
    clearTimeout(qtWords);
    if (!document.documentElement.classList.contains('webgl-missing'))
      document.documentElement.classList.add('running');
    qtStartDone();
  }],
  // The program's script has run and asks for its WebAssembly: the module compiled above, or
  // (where that failed) a fresh streamed download.
  instantiateWasm: function (imports, done) {
    qtMark('script');
    var compiled = qtWasm ? qtWasm.catch(function () {
      return WebAssembly.compileStreaming(fetchWasm());
    }) : fetchWasm()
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
        qtStartFailed();
      });
    return {};
  },
  onAbort: qtStartFailed,
};

// Without WebGL 2 there is nothing to download: the page says plainly what is missing. With it,
// the program's script comes while its code streams in.
if (qtHasWebGl2) {
  var program = document.createElement('script');
  program.src = 'quarterturn.js';
  program.async = true;
  program.onerror = qtStartFailed;
  document.body.appendChild(program);
} else {
  if (qtDownload) qtDownload.abort();
  qtScriptAhead.remove();
  root.classList.add('webgl-missing');
  qtStartDone();
}

// A phone held sideways hears once per visit that the game plays best upright: a short note
// over the game, gone after a few seconds.
(function () {
  var said = false;
  function check() {
    var phone = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    var sideways = window.innerWidth > window.innerHeight && window.innerHeight < 500;
    if (said || !phone || !sideways) return;
    said = true;
    root.classList.add('upright-hint');
    setTimeout(function () { root.classList.remove('upright-hint'); }, 4000);
  }
  window.addEventListener('resize', check);
  window.addEventListener('orientationchange', check);
  check();
})();

// The service worker keeps every file of the game, so that it starts and plays offline after
// the first visit (registered by qtKeepOffline, above).
window.addEventListener('load', function () {
  qtWorker.loaded = true;
  qtKeepOffline();
});

// iOS pinch and double-tap zoom ignore touch-action; a long press would open a menu.
['gesturestart', 'gesturechange', 'dblclick', 'contextmenu'].forEach(function (type) {
  document.addEventListener(type, function (e) { e.preventDefault(); }, { passive: false });
});
