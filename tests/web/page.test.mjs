// The page in Debian's chromium, as a user meets it: served from 127.0.0.1 by the test's own
// server, the answers typed, the canvas looked at and compared with the native build's picture
// (lavalamp-capture) and palettes (lavalamp-record) for the same calendar second.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import {
  capturedPicture, displayColours, launchChromium, matchingPalettes, nativeRun, readPng,
  requireFile, serve, webDir,
} from "./harness.mjs";

const time = 1700000000;
const stepsPerSecond = 70.086 / 4; // four retraces a step at mode 13h's 25.175 MHz / (800 * 449)
const cycleRetraces = 512; // the palette comes round again after 128 steps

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

async function openPage(query, init, viewport = { width: 1280, height: 1000 }) {
  const context = await browser.newContext({
    viewport,
    timezoneId: "UTC",
    acceptDownloads: true,
  });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  if (init) await page.addInitScript(init);
  await page.goto(`${server.url}${query}`);
  await page.waitForFunction(() => window.lamp && window.lamp.stats.loadedAt !== null);
  page.errors = errors;
  return page;
}

// The console as it reads, without the blanks at the ends of its lines.
async function consoleText(page) {
  const text = await page.$eval("#console", (element) => element.textContent);
  return text.split("\n").map((line) => line.trimEnd()).join("\n").trimEnd();
}

async function waitForConsoleEnd(page, ending) {
  await page.waitForFunction(
    (end) => document.getElementById("console").textContent.trimEnd().endsWith(end),
    ending.trimEnd(),
  );
}

const waitForPicture = (page) =>
  page.waitForFunction(() => window.lamp.stats.pictureAt !== null, null, { timeout: 120000 });

// The colour shown at the middle of each emulated pixel, as the page is composited on screen:
// well inside every pixel's area, away from the smooth step's blending at its edges.
async function shownColours(page) {
  const shot = readPng(await page.locator("#picture").screenshot());
  const shown = new Uint32Array(320 * 200);
  for (let y = 0; y < 200; y++) {
    const row = Math.floor(((y + 0.5) * shot.height) / 200);
    for (let x = 0; x < 320; x++) {
      const column = Math.floor(((x + 0.5) * shot.width) / 320);
      const at = (row * shot.width + column) * shot.channels;
      shown[y * 320 + x] = (shot.data[at] << 16) | (shot.data[at + 1] << 8) | shot.data[at + 2];
    }
  }
  return { shown, width: shot.width, height: shot.height };
}

// The same from the canvas's own pixels, with the page's clock at the moment it was read.
async function canvasColours(page) {
  const { pixels, at } = await page.evaluate(() => {
    const canvas = document.getElementById("picture");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    const across = canvas.width / 320;
    const down = canvas.height / 200;
    const pixels = new Array(320 * 200);
    for (let y = 0; y < 200; y++) {
      for (let x = 0; x < 320; x++) {
        const i = (Math.floor((y + 0.5) * down) * canvas.width + Math.floor((x + 0.5) * across)) * 4;
        pixels[y * 320 + x] = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      }
    }
    return { pixels, at: performance.now() };
  });
  return { shown: Uint32Array.from(pixels), at };
}

// What a user sees of the dialogue on the 80-column console: the program's output with each
// line typed echoed after the prompt that asked for it.
function echoed(output, answers) {
  let text = output;
  for (const [prompt, answer] of [["How many points? ", answers[0]], ["Bandwidth? ", answers[1]]]) {
    if (answer !== undefined) text = text.replace(prompt, `${prompt}${answer}\n`);
  }
  return onConsole(text);
}

// Text as the 80 x 25 console shows it: long lines go on at the next line's start.
function onConsole(text) {
  const rows = [];
  for (const line of text.split("\n")) {
    for (let start = 0; start === 0 || start < line.length; start += 80) {
      rows.push(line.slice(start, start + 80).trimEnd());
    }
  }
  return rows.slice(-25).join("\n").trimEnd();
}

// The lamp that these answers and this calendar second give natively: lavalamp-capture's picture
// and the palette of every retrace over one whole cycle of the rotation.
const natives = new Map();
function nativeLamp(points, bandwidth, second) {
  const key = `${points}/${bandwidth}/${second}`;
  if (!natives.has(key)) {
    const picture = capturedPicture(points, bandwidth, second);
    const run = nativeRun(points, bandwidth, second, cycleRetraces / 4);
    assert.deepEqual(run.pixels, picture.data, "lavalamp-record and lavalamp-capture disagree");
    natives.set(key, { indices: picture.data, colours: displayColours(run.retrace_palettes), run });
  }
  return natives.get(key);
}

function assertShowsLamp(shown, lamp, what) {
  const matches = matchingPalettes(shown, lamp.indices, lamp.colours);
  if (matches.length === 0) {
    // Say how far off it is: the closest palette's count of differing pixels.
    let fewest = Infinity;
    for (const colours of lamp.colours) {
      let wrong = 0;
      for (let i = 0; i < shown.length; i++) if (colours[lamp.indices[i]] !== shown[i]) wrong++;
      fewest = Math.min(fewest, wrong);
    }
    assert.fail(`${what}: no palette of the rotation shows the native picture (${fewest} of 64000 pixels off at best)`);
  }
  return matches;
}

function linkParameters(page) {
  return page.$eval("#link", (a) => Object.fromEntries(new URL(a.href).searchParams));
}

describe("the page in chromium", { concurrency: false }, () => {
  let page;
  let lamp;
  let link;

  test("the dialogue echoes the typed answers as the native console shows the prompts", async () => {
    page = await openPage(`?time=${time}`);
    await waitForConsoleEnd(page, "How many points?");
    await page.keyboard.type("17");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("0");
    await page.keyboard.press("Enter");
    await waitForConsoleEnd(page, "Bandwidth?");
    await page.keyboard.type("8");
    const native = nativeRun("10", "8", time, 0);
    assert.equal(await consoleText(page), echoed(native.dialogue, ["10", "8"]));
    await page.keyboard.press("Enter");
    await waitForPicture(page);
  });

  test("the picture is lavalamp-capture's for the calendar second the program read", async () => {
    link = await linkParameters(page);
    assert.equal(link.points, "10");
    assert.equal(link.bandwidth, "8");
    const second = Number(link.time);
    assert.ok(second >= time && second < time + 60, `seeded from ${second}`);
    lamp = nativeLamp("10", "8", second);
    const { shown, width, height } = await shownColours(page);
    assert.equal(width * 3, height * 4, `shown at ${width} x ${height}, not 4:3`);
    assert.ok(width >= 1280 - 1 && height >= 960 - 1, `shown at ${width} x ${height}`);
    assertShowsLamp(shown, lamp, "the picture on screen");
  });

  test("the palette rotates 17.52 steps a second", async (t) => {
    const samples = [];
    const started = Date.now();
    while (Date.now() - started < 12000) {
      const { shown, at } = await canvasColours(page);
      const matches = assertShowsLamp(shown, lamp, "the canvas");
      samples.push({ at, retrace: matches[0] });
      await new Promise((done) => setTimeout(done, 600));
    }
    // Unwrapped: less than half a cycle passes between two samples.
    let retraces = 0;
    for (let i = 1; i < samples.length; i++) {
      retraces += (samples[i].retrace - samples[i - 1].retrace + cycleRetraces) % cycleRetraces;
    }
    const seconds = (samples[samples.length - 1].at - samples[0].at) / 1000;
    const rate = retraces / 4 / seconds;
    t.diagnostic(`${(retraces / 4).toFixed(2)} steps in ${seconds.toFixed(3)} s: ${rate.toFixed(3)} a second`);
    assert.ok(seconds >= 10, `only ${seconds} s measured`);
    assert.ok(Math.abs(rate / stepsPerSecond - 1) < 0.01, `${rate} steps a second`);
  });

  test("the screenshot button and Ctrl+F5 save the frame at 5 x 6, 1600 x 1200", async () => {
    const [byKey] = await Promise.all([page.waitForEvent("download"), page.keyboard.press("Control+F5")]);
    assert.equal(byKey.suggestedFilename(), "lavalamp-0001.png");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#screenshot")]);
    assert.equal(download.suggestedFilename(), "lavalamp-0002.png");
    const png = readPng(readFileSync(await download.path()));
    assert.equal(`${png.width} x ${png.height}`, "1600 x 1200");
    const shown = new Uint32Array(320 * 200);
    for (let y = 0; y < 1200; y++) {
      for (let x = 0; x < 1600; x++) {
        const at = (y * 1600 + x) * png.channels;
        const colour = (png.data[at] << 16) | (png.data[at + 1] << 8) | png.data[at + 2];
        const source = Math.floor(y / 6) * 320 + Math.floor(x / 5);
        if (x % 5 === 0 && y % 6 === 0) shown[source] = colour;
        else assert.equal(colour, shown[source], `pixel ${x}, ${y} is not its emulated pixel's`);
      }
    }
    assertShowsLamp(shown, lamp, "the screenshot");
  });

  test("F11 and Alt+Enter toggle fullscreen and never reach the program", async () => {
    const fullscreen = () => page.evaluate(() => document.fullscreenElement?.id ?? null);
    await page.keyboard.press("F11");
    await page.waitForFunction(() => document.fullscreenElement !== null);
    assert.equal(await fullscreen(), "screen");
    await page.keyboard.press("Alt+Enter");
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.waitForTimeout(300); // several key tests of the rotation
    assert.equal(await page.evaluate(() => window.lamp.stats.exitStatus), null);
    assert.equal(await page.isVisible("#picture"), true);
  });

  test("a key ends the animation and the farewell stands on the cleared console", async () => {
    await page.keyboard.press("q");
    await page.waitForFunction(() => window.lamp.stats.exitStatus !== null);
    assert.equal(await page.evaluate(() => window.lamp.stats.exitStatus), 0);
    assert.equal(await page.isVisible("#picture"), false);
    assert.equal(await consoleText(page), onConsole(lamp.run.farewell));
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  test("the link to this lamp types the answers and shows the same lamp", async () => {
    const query = `?time=${link.time}&points=${link.points}&bandwidth=${link.bandwidth}`;
    const linked = await openPage(query);
    await waitForPicture(linked);
    const native = nativeRun("10", "8", Number(link.time), 0);
    assert.equal(await consoleText(linked), echoed(native.dialogue, ["10", "8"]));
    assert.deepEqual(await linkParameters(linked), link);
    await linked.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    await linked.click("#copy-link");
    const copied = await linked.evaluate(() => navigator.clipboard.readText());
    assert.equal(copied, await linked.$eval("#link", (a) => a.href));
    assertShowsLamp((await shownColours(linked)).shown, lamp, "the linked picture");
    await linked.context().close();
  });

  test("field=faithful paints the same lamp with the program's own loop alone", async () => {
    const query = `?time=${link.time}&points=${link.points}&bandwidth=${link.bandwidth}&field=faithful`;
    const faithful = await openPage(query);
    await waitForPicture(faithful);
    assertShowsLamp((await shownColours(faithful)).shown, lamp, "the faithful loop's picture");
    await faithful.context().close();
  });
});

describe("answers the program refuses", () => {
  const cases = [
    { name: "no points", points: "0", bandwidth: "8", typed: 2 },
    { name: "too many points", points: "7282", bandwidth: "8", typed: 2 },
    { name: "a zero bandwidth", points: "10", bandwidth: "0", typed: 2 },
    { name: "not a number", points: "ten", bandwidth: "8", typed: 1 },
  ];
  for (const c of cases) {
    test(`${c.name}: the native refusal on the console, and no picture`, async () => {
      const page = await openPage(`?time=${time}&points=${c.points}&bandwidth=${c.bandwidth}`);
      await page.waitForFunction(() => window.lamp.stats.exitStatus !== null);
      const native = nativeRun(c.points, c.bandwidth, time, 0);
      assert.notEqual(native.errors, "");
      assert.equal(await page.evaluate(() => window.lamp.stats.exitStatus), native.exit_status);
      assert.equal(await page.evaluate(() => window.lamp.stats.graphicsAt), null);
      const answers = [c.points, c.bandwidth].slice(0, c.typed);
      assert.equal(await consoleText(page), echoed(native.dialogue + native.errors, answers));
      await page.context().close();
    });
  }
});

describe("painting", () => {
  test("the picture grows row by row while the page stays responsive", async (t) => {
    // A frame counter from the page's first moment: the longest wait between two frames. A
    // thousand points, which the fast path paints in about a second here.
    const page = await openPage(`?time=${time}&points=1000&bandwidth=8`, () => {
      window.frameGaps = { last: null, longest: 0, frames: 0 };
      const tick = (now) => {
        const gaps = window.frameGaps;
        if (gaps.last !== null && window.lamp?.stats.graphicsAt && !window.lamp.stats.pictureAt) {
          gaps.longest = Math.max(gaps.longest, now - gaps.last);
          gaps.frames += 1;
        }
        gaps.last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    // Rows painted so far, as the canvas shows them: the field paints from the top.
    const rowsShown = () =>
      page.evaluate(() => {
        const canvas = document.getElementById("picture");
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        const down = canvas.height / 200;
        let rows = 0;
        for (let y = 0; y < 199; y++) {
          const line = Math.floor((y + 0.5) * down) * canvas.width * 4;
          let lit = false;
          for (let x = 0; x < canvas.width * 4 && !lit; x += 4) lit = data[line + x] !== 0;
          if (lit) rows = y + 1;
        }
        return rows;
      });
    const seen = [];
    while (!(await page.evaluate(() => window.lamp.stats.pictureAt))) {
      seen.push(await rowsShown());
      await page.waitForTimeout(50);
    }
    const stats = await page.evaluate(() => window.lamp.stats);
    const gaps = await page.evaluate(() => window.frameGaps);
    const painting = stats.pictureAt - stats.secondAnswerAt;
    t.diagnostic(`1000 points: first row after ${(stats.firstRowAt - stats.secondAnswerAt).toFixed(0)} ms, ` +
      `the whole field after ${painting.toFixed(0)} ms; ${gaps.frames} frames meanwhile, ` +
      `the longest gap ${gaps.longest.toFixed(1)} ms`);
    const growing = seen.filter((rows) => rows > 0 && rows < 199);
    assert.ok(growing.length >= 3, `rows shown while painting: ${seen}`);
    for (let i = 1; i < seen.length; i++) assert.ok(seen[i] >= seen[i - 1], `rows shown: ${seen}`);
    assert.ok(gaps.frames >= painting / 1000 * 20, `${gaps.frames} frames in ${painting} ms`);
    assert.ok(gaps.longest < 250, `the page froze for ${gaps.longest} ms`);
    const second = (await linkParameters(page)).time;
    assertShowsLamp((await shownColours(page)).shown, nativeLamp("1000", "8", second), "the picture");
    await page.context().close();
  });

  test("a page kept busy a moment while the lamp flows does not say the field is painted again", async () => {
    const page = await openPage(`?time=${time}&points=10&bandwidth=8`);
    await waitForPicture(page);
    const status = () => page.$eval("#status", (element) => element.textContent);
    assert.match(await status(), /^Painted in /);
    // The thread held for several retraces: the program falls behind the clock, as on a page
    // busy with something else, and catches up once given its turns again.
    for (const busy of [100, 300]) {
      await page.evaluate((ms) => {
        const until = performance.now() + ms;
        while (performance.now() < until);
      }, busy);
      await page.waitForTimeout(300);
      assert.match(await status(), /^Painted in /, `after ${busy} ms busy`);
    }
    assert.equal(await page.$eval("#picture", (element) => element.hidden), false);
    await page.context().close();
  });
});

describe("?time= in the address", () => {
  // lavalamp-capture --time's range: 0 to 2147483647, whole seconds, nothing else.
  const cases = [
    { value: "0", second: 0 },
    { value: "2147483647", second: 2147483647 },
    { value: "abc" },
    { value: "-5" },
    { value: "2147483648" },
    { value: "999999999999" },
    { value: "1.5" },
    { value: "" },
  ];
  const noticeOf = (page) =>
    page.$eval("#notice", (element) => (element.hidden ? null : element.textContent));
  for (const c of cases) {
    test(`?time=${c.value}: ${c.second === undefined ? "refused with a notice" : "the second used"}`, async () => {
      const before = Math.floor(Date.now() / 1000);
      const page = await openPage(`?time=${encodeURIComponent(c.value)}`);
      const second = await page.evaluate(() => window.lamp.calendarSecond);
      if (c.second === undefined) {
        assert.ok(second >= before && second <= Math.floor(Date.now() / 1000), `seeded from ${second}`);
        assert.match(await noticeOf(page), /^\?time= takes whole seconds since 1970, 0 to 2147483647; /);
      } else {
        assert.equal(second, c.second);
        assert.equal(await noticeOf(page), null);
      }
      await page.context().close();
    });
  }

  test("the notice stands after the picture is painted, beside the painting's time", async () => {
    const page = await openPage("?time=abc&points=10&bandwidth=8");
    await waitForPicture(page);
    await page.waitForTimeout(500);
    assert.match(await noticeOf(page), /^\?time= takes whole seconds/);
    assert.match(await page.$eval("#status", (element) => element.textContent), /^Painted in /);
    assert.equal(await page.isVisible("#notice"), true);
    await page.context().close();
  });
});

describe("the layout in small windows", () => {
  const rects = (page) =>
    page.evaluate(() => {
      const rect = (id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
      };
      return { screen: rect("screen"), picture: rect("picture"), bar: rect("controls") };
    });
  for (const viewport of [{ width: 640, height: 480 }, { width: 390, height: 844 }]) {
    test(`${viewport.width} x ${viewport.height}: the picture the largest 4:3 in the screen's area, centred, once the link shows`, async () => {
      const page = await openPage(`?time=${time}&points=10`, null, viewport);
      await waitForConsoleEnd(page, "Bandwidth?");
      const barBefore = (await rects(page)).bar.height;
      await page.keyboard.type("8");
      await page.keyboard.press("Enter");
      await waitForPicture(page);
      await page.waitForFunction(() => !document.getElementById("link").hidden);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      const { screen, picture, bar } = await rects(page);
      const shape = `picture ${JSON.stringify(picture)} in ${JSON.stringify(screen)}`;
      if (viewport.width === 640) assert.ok(bar.height > barBefore, `the bar stays ${bar.height} px high`);
      assert.ok(picture.top >= screen.top && picture.bottom <= screen.bottom, shape);
      assert.ok(picture.left >= screen.left && picture.right <= screen.right, shape);
      const width = Math.floor(Math.min(screen.width, (screen.height * 4) / 3));
      assert.ok(Math.abs(picture.width - width) <= 1, shape);
      assert.ok(Math.abs(picture.width * 3 - picture.height * 4) <= 4, shape);
      assert.ok(Math.abs(picture.left - screen.left - (screen.right - picture.right)) <= 1, shape);
      assert.ok(Math.abs(picture.top - screen.top - (screen.bottom - picture.bottom)) <= 1, shape);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    });
  }
});
