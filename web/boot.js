// The page's start, in the JavaScript every browser reads: when this browser lacks what the page
// needs, it says which and loads nothing; else it loads the module (lavalamp.js) and the page's
// front end (lamp.js), in that order, and says so when either cannot be loaded.
(function () {
  "use strict";

  function fail(message) {
    var failure = document.getElementById("failure");
    failure.textContent = message;
    failure.hidden = false;
    document.getElementById("status").textContent = "The emulated PC could not start";
  }

  // The syntax lamp.js is written in, and the browser's parts it uses.
  function modern() {
    try {
      new Function("async function f(a) { const { b = 1, ...c } = a ?? {};" +
        " return a?.b ?? await f(c); } class C { static d = 1n; }");
    } catch (error) {
      return false;
    }
    var parts = [window.Promise, window.ResizeObserver, window.MessageChannel, window.TextDecoder,
      window.URLSearchParams, window.ImageData, window.requestAnimationFrame, window.BigInt];
    for (var i = 0; i < parts.length; i++) if (typeof parts[i] !== "function") return false;
    // WebAssembly's SIMD, which the field is painted with: a function making a vector.
    var simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10,
      8, 1, 6, 0, 65, 0, 253, 15, 11]);
    if (typeof WebAssembly.validate !== "function" || !WebAssembly.validate(simd)) return false;
    return !!document.createElement("canvas").getContext;
  }

  window.lampFail = fail;
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    fail("This browser runs no WebAssembly, which the emulated PC is made of (it may be turned " +
      "off in the browser's settings or by a policy). Allow WebAssembly, or open the page in " +
      "another browser.");
    return;
  }
  if (!modern()) {
    fail("This browser is too old for the page: it needs a browser from 2021 or later (Chromium " +
      "91, Firefox 90, Safari 16.4 or newer).");
    return;
  }
  if (location.protocol === "file:") {
    fail("Browsers load no WebAssembly from a file: serve this folder over HTTP " +
      "(python3 -m http.server --directory build/web) and open it from there.");
    return;
  }

  function load(source, next) {
    var script = document.createElement("script");
    script.src = source;
    script.onload = next;
    script.onerror = function () {
      fail(source + " could not be loaded from " + location.host + ": the server is unreachable " +
        "or lacks the file. Reload when the network is back, or rebuild the page (scripts/web).");
    };
    document.body.appendChild(script);
  }
  load("lavalamp.js", function () {
    load("lamp.js", function () {});
  });
})();
