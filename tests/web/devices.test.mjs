// The page as people on other devices and in other habits meet it, in Debian's chromium: a phone
// (touch, a 3x display) that answers by tapping and typing, a desktop zoomed to 150 %, paste,
// the browser's own keys during the animation, the link after blank lines and blanks, the
// keyboard and a screen reader's view, reduced motion, a reload with the network gone, and the
// messages for a page that cannot start.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, test } from "node:test";

import {
  capturedPicture, displayColours, launchChromium, matchingPalettes, nativeRun, readPng,
  requireFile, serve, wasmBuild, webDir,
} from "./harness.mjs";

const time = 1700000000;
const root = resolve(fileURLToPath(import.meta.url), "../../..");

let server;
let browser;

before(async () => {
  requireFile(`${webDir}/index.html`, "build the page (scripts/web)");
  server = await serve(webDir);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const phone = {
  viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
};
const desktop = { viewport: { width: 1280, height: 1000 } };

async function openPage(query, options = {}) {
  const { init, url = server.url, waitForModule = true, ...contextOptions } = options;
  const context = await browser.newContext({ ...desktop, timezoneId: "UTC", ...contextOptions });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  page.errors = errors;
  if (init) await page.addInitScript(init);
  await page.goto(`${url}${query}`);
  if (waitForModule) {
    await page.waitForFunction(() => window.lamp && window.lamp.stats.loadedAt !== null);
  }
  return page;
}

async function consoleText(page) {
  const text = await page.$eval("#console", (element) => element.textContent);
  return text.split("\n").map((line) => line.trimEnd()).join("\n").trimEnd();
}

const waitForConsoleEnd = (page, ending) =>
  page.waitForFunction(
    (end) => document.getElementById("console").textContent.trimEnd().endsWith(end), ending);

const waitForPicture = (page) =>
  page.waitForFunction(() => window.lamp.stats.pictureAt !== null, null, { timeout: 120000 });

const linkParameters = (page) =>
  page.$eval("#link", (a) => Object.fromEntries(new URL(a.href).searchParams));

const exitStatus = (page) => page.evaluate(() => window.lamp.stats.exitStatus);

// The native lamp for the link's answers and second: its palette indices and the colours of
// every retrace of one whole cycle.
const natives = new Map();
function nativeLamp({ points, bandwidth, time: second }) {
  const key = `${points}/${bandwidth}/${second}`;
  if (!natives.has(key)) {
    const picture = capturedPicture(points, bandwidth, second);
    const run = nativeRun(points, bandwidth, Number(second), 128);
    natives.set(key, { indices: picture.data, colours: displayColours(run.retrace_palettes) });
  }
  return natives.get(key);
}

// The picture canvas's display pixels, as they are.
const canvasPixels = (page) =>
  page.evaluate(() => {
    const canvas = document.getElementById("picture");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, data: Array.from(data) };
  });

// Sharp at this display's density, checked on a picture held still (Pause):
// - the canvas is the picture's size on the display, in its pixels, at 4:3;
// - each of its pixels has the colour of the emulated pixel it falls in (or of that pixel's
//   neighbour, on an edge): nothing blended;
// - the display shows the canvas's pixels unscaled: the screenshot, in display pixels, is the
//   canvas.
async function assertSharp(page, ratio, { display = true } = {}) {
  const box = await page.$eval("#picture", (element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  const canvas = await canvasPixels(page);
  const what = `canvas ${canvas.width} x ${canvas.height} shown at ${box.width} x ${box.height} css px, ratio ${ratio}`;
  assert.ok(Math.abs(canvas.width - box.width * ratio) < 1, what);
  assert.ok(Math.abs(canvas.height - box.height * ratio) < 1, what);
  assert.ok(Math.abs(canvas.width * 3 - canvas.height * 4) <= 4, what);

  const colourAt = (image, x, y) => {
    const at = (y * image.width + x) * (image.channels ?? 4);
    return (image.data[at] << 16) | (image.data[at + 1] << 8) | image.data[at + 2];
  };
  const centres = new Uint32Array(320 * 200);
  for (let y = 0; y < 200; y++) {
    for (let x = 0; x < 320; x++) {
      centres[y * 320 + x] = colourAt(canvas, Math.floor(((x + 0.5) * canvas.width) / 320),
        Math.floor(((y + 0.5) * canvas.height) / 200));
    }
  }
  const lamp = nativeLamp(await linkParameters(page));
  const palettes = matchingPalettes(centres, lamp.indices, lamp.colours);
  assert.notEqual(palettes.length, 0, "the canvas shows no palette of the native lamp");
  const colours = lamp.colours[palettes[0]];
  let blended = 0;
  for (let y = 0; y < canvas.height; y++) {
    const row = (y * 200) / canvas.height;
    for (let x = 0; x < canvas.width; x++) {
      const column = (x * 320) / canvas.width;
      const colour = colourAt(canvas, x, y);
      // The emulated pixel it falls in, or a neighbour where an edge falls within it.
      let found = false;
      for (let r = Math.max(0, Math.floor(row) - 1); r <= Math.min(199, Math.floor(row) + 1); r++) {
        for (let c = Math.max(0, Math.floor(column) - 1); c <= Math.min(319, Math.floor(column) + 1); c++) {
          if (colours[lamp.indices[r * 320 + c]] === colour) found = true;
        }
      }
      if (!found) blended++;
    }
  }
  assert.equal(blended, 0, `${blended} canvas pixels have no emulated pixel's colour (${what})`);
  if (!display) return;

  const shot = readPng(await page.screenshot({ clip: box, scale: "device" }));
  // The clip's edges may fall a display pixel either way; the best alignment must be exact.
  let fewest = Infinity;
  for (const dy of [-1, 0, 1]) {
    for (const dx of [-1, 0, 1]) {
      let wrong = 0;
      for (let y = 2; y < shot.height - 2; y++) {
        for (let x = 2; x < shot.width - 2; x++) {
          if (y + dy >= canvas.height || x + dx >= canvas.width) continue;
          if (colourAt(shot, x, y) !== colourAt(canvas, x + dx, y + dy)) wrong++;
        }
      }
      fewest = Math.min(fewest, wrong);
    }
  }
  assert.equal(fewest, 0, `the display shows the canvas rescaled: ${fewest} pixels differ (${what})`);
}

const pause = async (page, tap) => {
  if (tap) await page.tap("#pause");
  else await page.click("#pause");
  await page.waitForFunction(() => document.getElementById("pause").getAttribute("aria-pressed") === "true");
  // A frame or two for a draw already asked for.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
};

describe("a phone", () => {
  test("answers by tapping and typing on its keyboard and on the number pad; the picture is sharp at 3x; a tap ends it", async () => {
    const page = await openPage(`?time=${time}`, phone);
    await waitForConsoleEnd(page, "How many points?");
    // The tap lands on the field over the console: focused, so the phone's keyboard comes up.
    await page.tap("#screen");
    assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
    await page.keyboard.insertText("1");
    // Another tap, as a user makes to bring the keyboard back: the field keeps the focus.
    await page.tap("#screen");
    assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
    await page.keyboard.insertText("0");
    await page.keyboard.press("Enter");
    await waitForConsoleEnd(page, "Bandwidth?");
    // The number pad types too, and leaves the keyboard's field focused.
    await page.tap('#keypad button[data-type="9"]');
    await page.tap("#keypad button[data-erase]");
    await page.tap('#keypad button[data-type="8"]');
    assert.equal(await page.evaluate(() => document.activeElement.id), "typing");
    const native = nativeRun("10", "8", time, 0);
    assert.equal(await consoleText(page),
      native.dialogue.replace("How many points? ", "How many points? 10\n").replace("Bandwidth? ", "Bandwidth? 8").trimEnd());
    await page.tap("#keypad button[data-enter]");
    await waitForPicture(page);
    assert.equal(await page.isVisible("#keypad"), false);
    const link = await linkParameters(page);
    assert.deepEqual([link.points, link.bandwidth], ["10", "8"]);
    await pause(page, true);
    await assertSharp(page, 3);
    await page.tap("#picture");
    await page.waitForFunction(() => window.lamp.stats.exitStatus !== null);
    assert.equal(await exitStatus(page), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });
});

describe("a desktop zoomed to 150 %", () => {
  // A 1440 x 960 display zoomed to 150 %: 960 x 640 CSS pixels.
  test("shows the picture sharp, in display pixels", async () => {
    const page = await openPage(`?time=${time}&points=10&bandwidth=8`,
      { viewport: { width: 960, height: 640 }, deviceScaleFactor: 1.5 });
    await waitForPicture(page);
    await pause(page, false);
    await assertSharp(page, 1.5);
    await page.context().close();
  });
});

describe("a window moved to a denser display", () => {
  test("the canvas follows the display's density, the CSS size unchanged", async () => {
    const page = await openPage(`?time=${time}&points=10&bandwidth=8`);
    await waitForPicture(page);
    const size = () => page.$eval("#picture", (c) => [c.width, c.height, c.getBoundingClientRect().width]);
    const [width, height, cssWidth] = await size();
    const session = await page.context().newCDPSession(page);
    await session.send("Emulation.setDeviceMetricsOverride",
      { width: 1280, height: 1000, deviceScaleFactor: 2, mobile: false });
    await page.waitForFunction((w) => document.getElementById("picture").width > w * 1.5, width);
    const [denser, denserHeight, denserCss] = await size();
    assert.ok(Math.abs(denser - cssWidth * 2) < 2 && Math.abs(denserHeight - height * 2) < 4,
      `${width} x ${height} became ${denser} x ${denserHeight}`);
    assert.ok(Math.abs(denserCss - cssWidth) < 1);
    await pause(page, false);
    // The screenshot keeps the context's density: the canvas alone is looked at.
    await assertSharp(page, 2, { display: false });
    await page.context().close();
  });
});

describe("paste", () => {
  const cases = [
    { name: "both answers on one line", pasted: "10 8", enter: true,
      console: "How many points? 10 8\nBandwidth?" },
    { name: "lines with blank lines and blanks, each for the read that takes it", pasted: "\n  10\r\n8\n",
      enter: false, console: "How many points?\n  10\nBandwidth? 8" },
  ];
  for (const c of cases) {
    test(`Ctrl+V of ${JSON.stringify(c.pasted)}: ${c.name}`, async () => {
      const page = await openPage(`?time=${time}`);
      await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
      await waitForConsoleEnd(page, "How many points?");
      await page.evaluate((text) => navigator.clipboard.writeText(text), c.pasted);
      await page.keyboard.press("Control+V");
      if (c.enter) await page.keyboard.press("Enter");
      await waitForPicture(page);
      const dialogue = (await consoleText(page)).split("\n").slice(1).join("\n");
      assert.equal(dialogue, c.console);
      const link = await linkParameters(page);
      assert.deepEqual([link.points, link.bandwidth], ["10", "8"]);
      await page.context().close();
    });
  }

  test("the context menu's Paste into the field over the console is typed the same", async () => {
    const page = await openPage(`?time=${time}`);
    await waitForConsoleEnd(page, "How many points?");
    // What the menu's Paste does: a paste event at the focused field, with the clipboard's text.
    await page.$eval("#typing", (field) => {
      const data = new DataTransfer();
      data.setData("text/plain", "7\t3");
      field.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await waitForConsoleEnd(page, "How many points? 7 3");
    assert.equal(await page.$eval("#typing", (field) => field.value), "");
    await page.context().close();
  });
});

describe("the browser's keys during the animation", () => {
  test("copy, zoom, Tab, tabs, reload's neighbours and the developer tools never end the lamp; a letter does", async () => {
    const page = await openPage(`?time=${time}&points=10&bandwidth=8`);
    await waitForPicture(page);
    const keys = ["Control+C", "Control+Equal", "Control+Minus", "Control+0", "Tab", "Shift+Tab",
      "Control+Tab", "Alt+Tab", "F12", "Control+Shift+I", "F1", "F3", "F7", "Alt+D", "Control+L"];
    for (const key of keys) await page.keyboard.press(key);
    // Many key tests of the rotation later.
    const steps = await page.evaluate(() => window.lamp.stats.presents);
    await page.waitForFunction((then) => window.lamp.stats.presents > then + 20, steps);
    assert.equal(await exitStatus(page), null);
    assert.equal(await page.isVisible("#picture"), true);
    await page.evaluate(() => document.activeElement.blur());
    await page.keyboard.press("q");
    await page.waitForFunction(() => window.lamp.stats.exitStatus !== null);
    assert.equal(await exitStatus(page), 0);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test("the help says which keys end the lamp", async () => {
    const page = await openPage("");
    await page.click("#help summary");
    const help = await page.$eval("#help p", (element) => element.textContent.replace(/\s+/g, " "));
    assert.match(help, /any letter, digit, punctuation, Space, Enter, Esc, Backspace, an arrow/);
    assert.match(help, /Tab, the function keys and every combination with Ctrl, Alt or the system key/);
    await page.context().close();
  });
});

describe("the link to this lamp", () => {
  // The answers the program took, as typed, whatever stood around them.
  const cases = [
    { name: "blank lines and blanks before each", typed: ["", "   ", "  010", " \t", "   0x1f  "] },
    { name: "both on one line", typed: ["010 0x1f"] },
    { name: "two plain lines", typed: ["010", "0x1f"] },
  ];
  for (const c of cases) {
    test(`${c.name}: time, points=010, bandwidth=0x1f`, async () => {
      const page = await openPage(`?time=${time}`);
      await waitForConsoleEnd(page, "How many points?");
      for (const line of c.typed) {
        await page.keyboard.type(line.replace(/\t/g, " "));
        await page.keyboard.press("Enter");
      }
      await waitForPicture(page);
      const link = await linkParameters(page);
      assert.deepEqual({ points: link.points, bandwidth: link.bandwidth }, { points: "010", bandwidth: "0x1f" });
      assert.ok(Number(link.time) >= time && Number(link.time) < time + 60, `seeded from ${link.time}`);
      const href = await page.$eval("#link", (a) => a.href);
      assert.match(href, /\?time=\d+&points=010&bandwidth=0x1f$/);
      await page.context().close();
    });
  }
});

describe("accessibility", () => {
  test("the dialogue is read out, every control is reached by Tab with a name, the picture is described", async () => {
    const page = await openPage(`?time=${time}`);
    await waitForConsoleEnd(page, "How many points?");
    await page.keyboard.type("10");
    await page.keyboard.press("Enter");
    await waitForConsoleEnd(page, "Bandwidth?");
    const spoken = await page.$eval("#spoken", (log) =>
      ({ role: log.getAttribute("role"), live: log.getAttribute("aria-live"), lines: [...log.children].map((p) => p.textContent) }));
    assert.equal(spoken.role, "log");
    assert.equal(spoken.live, "polite");
    assert.deepEqual(spoken.lines, ["Attempt at a Lava Lamp Simulation", "How many points?", "10", "Bandwidth?"]);
    // Tab from the start of the page: every visible button, each with a name.
    const reached = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press("Tab");
      const focused = await page.evaluate(() => {
        const element = document.activeElement;
        return { tag: element.tagName, name: (element.getAttribute("aria-label") ?? element.textContent).trim() };
      });
      if (focused.tag === "BODY") break;
      reached.push(focused);
    }
    const buttons = await page.$$eval("button", (all) =>
      all.filter((b) => b.offsetParent !== null && !b.disabled).map((b) => (b.getAttribute("aria-label") ?? b.textContent).trim()));
    for (const name of buttons) assert.ok(reached.some((r) => r.name === name), `${name} not reached by Tab`);
    for (const r of reached) assert.notEqual(r.name, "", `${r.tag} without a name`);
    // Enter on a focused pad button is that button's, not the dialogue's Enter.
    await page.focus('#keypad button[data-type="8"]');
    await page.keyboard.press("Enter");
    await waitForConsoleEnd(page, "Bandwidth? 8");
    await page.focus("#keypad button[data-enter]");
    await page.keyboard.press("Space");
    await waitForPicture(page);
    const description = await page.$eval("#picture", (canvas) => ({ role: canvas.getAttribute("role"), label: canvas.getAttribute("aria-label") }));
    assert.equal(description.role, "img");
    assert.match(description.label, /^The lava lamp: 10 points, bandwidth 8, red bands/);
    // While the lamp flows, Tab goes from control to control and the lamp flows on; Space on
    // Pause is Pause's.
    const names = new Set();
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press("Tab");
      names.add(await page.evaluate(() => (document.activeElement.getAttribute("aria-label") ?? document.activeElement.textContent).trim()));
    }
    for (const name of ["Fullscreen", "Screenshot", "Pause", "Copy a link to this lamp", "Keys"]) {
      assert.ok(names.has(name), `${name} not reached by Tab while the lamp flows: ${[...names]}`);
    }
    await page.focus("#pause");
    await page.keyboard.press("Space");
    assert.equal(await page.$eval("#pause", (b) => b.getAttribute("aria-pressed")), "true");
    assert.equal(await exitStatus(page), null);
    await page.context().close();
  });

  test("with reduced motion asked for, the lamp holds still, and a key ends the run", async () => {
    const page = await openPage(`?time=${time}&points=10&bandwidth=8`, { reducedMotion: "reduce" });
    await waitForPicture(page);
    await page.waitForFunction(() => document.getElementById("pause").getAttribute("aria-pressed") === "true");
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    const before = await canvasPixels(page);
    const presents = await page.evaluate(() => window.lamp.stats.presents);
    await page.waitForFunction((then) => window.lamp.stats.presents > then + 20, presents);
    const later = await canvasPixels(page);
    assert.deepEqual([later.width, later.height], [before.width, before.height]);
    let moved = 0;
    let first = -1;
    for (let i = 0; i < later.data.length; i++) if (later.data[i] !== before.data[i]) { moved++; if (first < 0) first = i; }
    assert.equal(moved, 0, `the picture moved: ${moved} values, the first at pixel ${first / 4} of ${later.width}`);
    await page.keyboard.press("x");
    await page.waitForFunction(() => window.lamp.stats.exitStatus !== null);
    assert.equal(await exitStatus(page), 0);
    assert.equal(await page.isVisible("#picture"), false);
    await page.context().close();
  });
});

describe("offline", () => {
  // A deployment of the page of the test's own, that the test can change.
  let folder;
  let deployment;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "lavalamp-offline-"));
    cpSync(webDir, folder, { recursive: true });
    deployment = await serve(folder);
  });
  after(async () => {
    await deployment?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const controlled = (page) =>
    page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return navigator.serviceWorker.controller !== null;
    });

  test("after one visit, a reload with the network off shows the lamp; a new build replaces the kept one", async () => {
    const page = await openPage(`?time=${time}&points=10&bandwidth=8`, { url: deployment.url });
    await waitForPicture(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const context = page.context();
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.lamp && window.lamp.stats.loadedAt !== null);
    await waitForPicture(page);
    assert.equal(await controlled(page), true);
    const link = await linkParameters(page);
    assert.deepEqual([link.points, link.bandwidth, link.time], ["10", "8", String(time)]);
    await context.setOffline(false);

    // A new build: a file changed, the worker stamped anew (as scripts/web does).
    appendFileSync(join(folder, "lamp.css"), "\n/* the next build */\n");
    execFileSync(process.execPath, [join(root, "scripts/lib/web-offline.mjs"), wasmBuild, folder]);
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
      const worker = registration.installing ?? registration.waiting;
      if (worker) {
        await new Promise((done) => worker.addEventListener("statechange", () => worker.state === "activated" && done()));
      }
    });
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.lamp && window.lamp.stats.loadedAt !== null);
    const css = await page.evaluate(() => fetch("lamp.css").then((response) => response.text()));
    assert.match(css, /the next build/);
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1, `caches kept: ${caches}`);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
});

describe("installable", () => {
  test("the manifest names the page and its icons, which are the lamp's own picture", async () => {
    const manifest = JSON.parse(readFileSync(join(webDir, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.name, "Attempt at a Lava Lamp Simulation");
    assert.equal(manifest.start_url, "./");
    const page = await openPage("", { waitForModule: false });
    assert.equal(await page.$eval('link[rel="manifest"]', (link) => link.getAttribute("href")), "manifest.webmanifest");
    await page.context().close();
    // The colours the native lamp shows, as painted (the first retrace's palette).
    const run = nativeRun("10", "8", time, 1);
    const shown = new Set();
    const colours = displayColours(run.retrace_palettes)[0];
    for (const index of run.pixels) shown.add(colours[index]);
    for (const icon of manifest.icons) {
      const png = readPng(readFileSync(join(webDir, icon.src)));
      assert.equal(`${png.width}x${png.height}`, icon.sizes);
      const seen = new Set();
      for (let at = 0; at < png.data.length; at += png.channels) {
        const colour = (png.data[at] << 16) | (png.data[at + 1] << 8) | png.data[at + 2];
        assert.ok(shown.has(colour), `${icon.src}: ${colour.toString(16)} is no colour of the lamp`);
        seen.add(colour);
      }
      assert.ok(seen.size >= 32, `${icon.src}: only ${seen.size} colours`);
    }
    assert.match(readFileSync(join(webDir, "sw.js"), "utf8"), /^const build = "[0-9a-f]{16}";$/m);
  });
});

describe("a page that cannot start", () => {
  test("without JavaScript, the noscript text", async () => {
    const page = await openPage("", { javaScriptEnabled: false, waitForModule: false });
    assert.equal(await page.isVisible("#no-script"), true);
    assert.match(await page.$eval("#no-script", (p) => p.textContent.replace(/\s+/g, " ")),
      /needs JavaScript to run it: allow JavaScript for this site and reload/);
    await page.context().close();
  });

  const cases = [
    { name: "no WebAssembly", init: () => { delete window.WebAssembly; },
      message: /^This browser runs no WebAssembly/ },
    { name: "an old browser", init: () => { delete window.ResizeObserver; },
      message: /^This browser is too old for the page/ },
    { name: "WebAssembly without its SIMD", init: () => { WebAssembly.validate = () => false; },
      message: /^This browser is too old for the page/ },
    { name: "lavalamp.wasm missing", route: ["**/lavalamp.wasm", (r) => r.fulfill({ status: 404, body: "" })],
      message: /^lavalamp\.wasm is missing from the server \(HTTP 404/ },
    { name: "lavalamp.wasm unreachable", route: ["**/lavalamp.wasm", (r) => r.abort("internetdisconnected")],
      message: /^lavalamp\.wasm could not be fetched: the network or the server is unreachable/ },
    { name: "lavalamp.wasm damaged", route: ["**/lavalamp.wasm", (r) => r.fulfill({ status: 200, contentType: "application/wasm", body: Buffer.from("\0asm\x01\0\0\0garbage") })],
      message: /^lavalamp\.wasm could not be compiled by this browser/ },
    { name: "lavalamp.js missing", route: ["**/lavalamp.js", (r) => r.fulfill({ status: 404, body: "" })],
      message: /^lavalamp\.js could not be loaded from/ },
  ];
  for (const c of cases) {
    test(`${c.name}: one clear message`, async () => {
      const context = await browser.newContext({ ...desktop, serviceWorkers: "block" });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(error.message));
      if (c.init) await page.addInitScript(c.init);
      if (c.route) await page.route(...c.route);
      await page.goto(server.url);
      await page.waitForSelector("#failure:not([hidden])");
      assert.match(await page.$eval("#failure", (p) => p.textContent), c.message);
      assert.equal(await page.$eval("#status", (s) => s.textContent), "The emulated PC could not start");
      assert.equal(await page.isVisible("#keypad"), false);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }
});
