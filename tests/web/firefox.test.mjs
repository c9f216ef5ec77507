// The page in Debian's firefox-esr, where it is installed (scripts/ci-web.sh runs this when it
// is): the link's lamp on screen is the native one, sharp at 150 %; the browser's keys leave the
// lamp running; a paste and blank lines give the link the answers the program took; a reload
// with the server gone shows the lamp; a failed start says why. Firefox is driven over WebDriver BiDi by the
// few commands below (playwright-core's own BiDi driver asks this Firefox for commands it lacks).
// Their WebSocket is the `ws` client that playwright-core bundles (the version is pinned in
// package.json): node 18, Debian 12's, has no WebSocket of its own, node 20 only behind a flag.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { cpSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";

import bundled from "playwright-core/lib/utilsBundle";

import {
  capturedPicture, displayColours, matchingPalettes, nativeRun, readPng, serve, webDir,
} from "./harness.mjs";

const firefox = "/usr/bin/firefox-esr";
// Where every test must run (LAVALAMP_NO_SKIPS, set in continuous integration), a missing
// firefox-esr fails the test rather than skipping it.
const skip = !existsSync(firefox) && !process.env.LAVALAMP_NO_SKIPS ? "no firefox-esr here" : false;
const time = 1700000000;

let server;
let browser;
let profile;
let socket;
const answers = new Map();
let sequence = 0;

function send(method, params) {
  return new Promise((resolve, reject) => {
    const id = ++sequence;
    answers.set(id, (message) =>
      message.type === "success" ? resolve(message.result) : reject(new Error(JSON.stringify(message))));
    socket.send(JSON.stringify({ id, method, params }));
  });
}

before(async () => {
  if (skip) return;
  server = await serve(webDir);
  profile = mkdtempSync(join(tmpdir(), "lavalamp-firefox-"));
  browser = spawn(firefox, ["--headless", "--no-remote", "--profile", profile,
    "--remote-debugging-port", "0", "about:blank"], { stdio: ["ignore", "ignore", "pipe"] });
  const address = await new Promise((resolve, reject) => {
    let said = "";
    browser.stderr.on("data", (chunk) => {
      said += chunk;
      const listening = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(said);
      if (listening) resolve(listening[1]);
    });
    browser.on("exit", () => reject(new Error(`firefox-esr ended: ${said}`)));
  });
  socket = new bundled.ws(`${address}/session`);
  await new Promise((resolve) => socket.addEventListener("open", resolve));
  socket.addEventListener("message", (event) => {
    const message = JSON.parse(event.data);
    answers.get(message.id)?.(message);
    answers.delete(message.id);
  });
  await send("session.new", { capabilities: {} });
});

after(async () => {
  socket?.close();
  if (browser) {
    const ended = new Promise((resolve) => browser.on("exit", resolve));
    browser.kill();
    await ended;
  }
  await server?.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

test("the link's lamp in firefox-esr is the native one", { skip }, async () => {
  const { contexts } = await send("browsingContext.getTree", {});
  const context = contexts[0].context;
  await send("browsingContext.setViewport", { context, viewport: { width: 1280, height: 1000 } });
  await send("browsingContext.navigate", {
    context, url: `${server.url}?time=${time}&points=10&bandwidth=8`, wait: "complete",
  });
  const evaluate = async (expression) =>
    (await send("script.evaluate", { expression, target: { context }, awaitPromise: true })).result.value;
  const started = Date.now();
  while (!(await evaluate("window.lamp.stats.pictureAt !== null"))) {
    assert.ok(Date.now() - started < 60000, "no picture after a minute");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const second = Number(await evaluate('new URL(document.getElementById("link").href).searchParams.get("time")'));
  const box = JSON.parse(await evaluate(
    'JSON.stringify(document.getElementById("picture").getBoundingClientRect())'));
  const { data } = await send("browsingContext.captureScreenshot", {
    context, clip: { type: "box", x: box.x, y: box.y, width: box.width, height: box.height },
  });
  const shot = readPng(Buffer.from(data, "base64"));
  const shown = new Uint32Array(320 * 200);
  for (let y = 0; y < 200; y++) {
    for (let x = 0; x < 320; x++) {
      const at = (Math.floor(((y + 0.5) * shot.height) / 200) * shot.width +
        Math.floor(((x + 0.5) * shot.width) / 320)) * shot.channels;
      shown[y * 320 + x] = (shot.data[at] << 16) | (shot.data[at + 1] << 8) | shot.data[at + 2];
    }
  }
  const picture = capturedPicture(10, 8, second);
  const colours = displayColours(nativeRun("10", "8", second, 128).retrace_palettes);
  assert.notEqual(matchingPalettes(shown, picture.data, colours).length, 0,
    "no palette of the rotation shows the native picture");
});

// --- more of the page in firefox-esr ------------------------------------------------------------

let context;
async function evaluate(expression) {
  const answer = await send("script.evaluate", { expression, target: { context }, awaitPromise: true });
  if (answer.type === "exception") throw new Error(`${expression}: ${answer.exceptionDetails.text}`);
  return answer.result.type === "null" ? null : answer.result.value;
}
// True once the expression is; one that throws (a page still loading) is not yet.
async function waitFor(expression, what, seconds = 60) {
  const started = Date.now();
  while (!(await evaluate(expression).catch(() => false))) {
    assert.ok(Date.now() - started < seconds * 1000, `${what}: not after ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
async function open(url, devicePixelRatio = 1) {
  if (!context) context = (await send("browsingContext.getTree", {})).contexts[0].context;
  await send("browsingContext.setViewport", {
    context, viewport: { width: 1280, height: 1000 }, devicePixelRatio,
  });
  await send("browsingContext.navigate", { context, url, wait: "complete" });
}
const waitForModule = () => waitFor("window.lamp?.stats.loadedAt != null", "the module");
const waitForPicture = () => waitFor("window.lamp.stats.pictureAt !== null", "the picture");
const link = async () =>
  JSON.parse(await evaluate('JSON.stringify(Object.fromEntries(new URL(document.getElementById("link").href).searchParams))'));

// WebDriver's key values for the keys that type no character.
const named = {
  Control: "\uE009", Shift: "\uE008", Alt: "\uE00A", Tab: "\uE004", Enter: "\uE007",
  F1: "\uE031", F3: "\uE033", F7: "\uE037", F12: "\uE03C",
};
// "Control+C": the modifiers held down around the last key.
async function press(...chords) {
  const actions = [];
  for (const chord of chords) {
    const keys = chord.split("+").map((key) => named[key] ?? key.toLowerCase());
    for (const key of keys) actions.push({ type: "keyDown", value: key });
    for (const key of keys.reverse()) actions.push({ type: "keyUp", value: key });
  }
  await send("input.performActions", { context, actions: [{ type: "key", id: "keyboard", actions }] });
}
async function type(text) {
  const actions = [];
  for (const character of text) actions.push({ type: "keyDown", value: character }, { type: "keyUp", value: character });
  await send("input.performActions", { context, actions: [{ type: "key", id: "keyboard", actions }] });
}

describe("firefox-esr", { skip, concurrency: false }, () => {
  test("the picture is sharp at 150 %: the canvas in display pixels, shown unscaled", async () => {
    await open(`${server.url}?time=${time}&points=10&bandwidth=8`, 1.5);
    await waitForPicture();
    await evaluate('document.getElementById("pause").click()');
    await evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");
    const box = JSON.parse(await evaluate(
      'JSON.stringify((({ x, y, width, height }) => ({ x, y, width, height }))(document.getElementById("picture").getBoundingClientRect()))'));
    const size = JSON.parse(await evaluate(
      'JSON.stringify([document.getElementById("picture").width, document.getElementById("picture").height, devicePixelRatio])'));
    assert.equal(size[2], 1.5);
    assert.ok(Math.abs(size[0] - box.width * 1.5) < 1 && Math.abs(size[1] - box.height * 1.5) < 1,
      `canvas ${size} shown at ${JSON.stringify(box)}`);
    const canvas = Buffer.from(await evaluate(`(() => {
      const c = document.getElementById("picture");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let s = ""; for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      return btoa(s);
    })()`), "base64");
    const { data } = await send("browsingContext.captureScreenshot", {
      context, clip: { type: "box", x: box.x, y: box.y, width: box.width, height: box.height },
    });
    const shot = readPng(Buffer.from(data, "base64"));
    let fewest = Infinity;
    for (const dy of [-1, 0, 1]) {
      for (const dx of [-1, 0, 1]) {
        let wrong = 0;
        for (let y = 2; y < Math.min(shot.height, size[1]) - 2; y++) {
          for (let x = 2; x < Math.min(shot.width, size[0]) - 2; x++) {
            const at = (y * shot.width + x) * shot.channels;
            const from = ((y + dy) * size[0] + x + dx) * 3;
            if (shot.data[at] !== canvas[from] || shot.data[at + 1] !== canvas[from + 1] ||
                shot.data[at + 2] !== canvas[from + 2]) wrong++;
          }
        }
        fewest = Math.min(fewest, wrong);
      }
    }
    assert.equal(fewest, 0, `the screenshot (${shot.width} x ${shot.height}) is the canvas rescaled`);
  });

  test("the browser's keys never end the lamp; a letter does", async () => {
    await open(`${server.url}?time=${time}&points=10&bandwidth=8`);
    await waitForPicture();
    await press("Control+C", "Control+=", "Control+-", "Control+0", "Tab", "Control+Tab", "F12",
      "Control+Shift+I", "F1", "F3", "F7");
    const presents = await evaluate("window.lamp.stats.presents");
    await waitFor(`window.lamp.stats.presents > ${presents + 20}`, "twenty frames");
    assert.equal(await evaluate("window.lamp.stats.exitStatus"), null);
    await evaluate("document.activeElement.blur()");
    await type("q");
    await waitFor("window.lamp.stats.exitStatus !== null", "the end");
    assert.equal(await evaluate("window.lamp.stats.exitStatus"), 0);
  });

  test("blank lines, blanks and a paste: the link holds the answers the program took", async () => {
    await open(`${server.url}?time=${time}`);
    await waitForModule();
    await press("Enter");
    await type("   010");
    await press("Enter");
    await waitFor('document.getElementById("console").textContent.trimEnd().endsWith("Bandwidth?")', "the second prompt");
    // The clipboard written as a user's copy would, then Ctrl+V into the focused console.
    await send("script.evaluate", {
      expression: 'navigator.clipboard.writeText("  0x1f\\n")', target: { context },
      awaitPromise: true, userActivation: true,
    });
    await press("Control+V");
    await waitForPicture();
    const parameters = await link();
    assert.deepEqual([parameters.points, parameters.bandwidth], ["010", "0x1f"]);
  });

  test("a reload with the server gone shows the lamp, from the page kept offline", async () => {
    const folder = mkdtempSync(join(tmpdir(), "lavalamp-firefox-offline-"));
    cpSync(webDir, folder, { recursive: true });
    let deployment = await serve(folder);
    try {
      await open(`${deployment.url}?time=${time}&points=10&bandwidth=8`);
      await waitForPicture();
      await waitFor("navigator.serviceWorker.ready.then(() => caches.keys()).then((k) => k.length === 1)", "the kept page");
      const url = deployment.url;
      await deployment.close();
      deployment = null;
      await open(url + `?time=${time}&points=10&bandwidth=8`);
      await waitForPicture();
      assert.equal(await evaluate("navigator.serviceWorker.controller !== null"), true);
    } finally {
      await deployment?.close();
      rmSync(folder, { recursive: true, force: true });
    }
  });

  const failures = [
    { name: "lavalamp.wasm missing", change: (folder) => rmSync(join(folder, "lavalamp.wasm")),
      message: /^lavalamp\.wasm is missing from the server \(HTTP 404/ },
    { name: "lavalamp.wasm damaged", change: (folder) => writeFileSync(join(folder, "lavalamp.wasm"), "\0asm\x01\0\0\0garbage"),
      message: /^lavalamp\.wasm could not be compiled by this browser/ },
  ];
  for (const c of failures) {
    test(`${c.name}: one clear message`, async () => {
      const folder = mkdtempSync(join(tmpdir(), "lavalamp-firefox-failure-"));
      cpSync(webDir, folder, { recursive: true });
      rmSync(join(folder, "sw.js"));  // no worker to keep this broken deployment
      c.change(folder);
      const deployment = await serve(folder);
      try {
        await open(deployment.url);
        await waitFor('!document.getElementById("failure").hidden', "the failure");
        assert.match(await evaluate('document.getElementById("failure").textContent'), c.message);
      } finally {
        await deployment.close();
        rmSync(folder, { recursive: true, force: true });
      }
    });
  }
});
