// The page in Debian's firefox-esr, where it is installed (scripts/ci-web.sh runs this when it
// is): the link's lamp on screen is the native one. Firefox is driven over WebDriver BiDi by the
// few commands below (playwright-core's own BiDi driver asks this Firefox for commands it lacks).
// Their WebSocket is the `ws` client that playwright-core bundles (the version is pinned in
// package.json): node 18, Debian 12's, has no WebSocket of its own, node 20 only behind a flag.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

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
