// The page's figures, as a table (scripts/web-figures.sh): its size, how soon it loads and paints,
// its pacing, the browser's processor time while it animates beside a page that only runs
// requestAnimationFrame, and the field's time a wave natively, under node and in the page (its
// "Painted in" figure) in chromium and firefox-esr, for 10, 100 and 1000 points. With the
// argument `speed`, only the field's times.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import {
  displayColours, launchChromium, matchingPalettes, nativeBuild, nativeRun, serve, wasmBuild,
  webDir,
} from "./harness.mjs";
import { haveFirefox, launchFirefox } from "./firefox_driver.mjs";

const time = 1700000000;
const speedOnly = process.argv.includes("speed");
const counts = [10, 100, 1000];
const waves = (points) => 319 * 199 * points;
const rows = [];
const row = (figure, value) => {
  rows.push(`| ${figure} | ${value} |`);
  console.error(`${figure}: ${value}`);
};

// --- size -----------------------------------------------------------------------------------

const size = (names) => {
  let raw = 0;
  let gzipped = 0;
  for (const name of names) {
    const bytes = readFileSync(join(webDir, name));
    raw += bytes.length;
    gzipped += gzipSync(bytes, { level: 9 }).length;
  }
  return `${(raw / 1024).toFixed(1)} KiB (${(gzipped / 1024).toFixed(1)} KiB gzipped)`;
};
if (!speedOnly) {
  row("page: lavalamp.wasm", size(["lavalamp.wasm"]));
  row("page: lavalamp.js (emscripten's loader)", size(["lavalamp.js"]));
  const ownFiles = ["index.html", "boot.js", "lamp.js", "lamp.css", "sw.js", "manifest.webmanifest"];
  row(`page: ${ownFiles.join(", ")}`, size(ownFiles));
  row("page: icon-192.png, icon-512.png", size(["icon-192.png", "icon-512.png"]));
  row("page: everything", size(readdirSync(webDir)));
}

// --- the field's time a wave ------------------------------------------------------------------

const timing = (command, args) =>
  Object.fromEntries(
    execFileSync(command, args).toString().trim().split("\n").map((line) => {
      const [, points, ns] = /points (\d+): ([\d.]+) ns/.exec(line);
      return [points, Number(ns)];
    }),
  );
// Natively, each path on one core and the best kernel on every core (bench/fast_field_time):
// native[points] = { faithful, sse2, best, bestName, allCores }.
const native = {};
for (const line of execFileSync(join(nativeBuild, "bench", "fast_field_time"), counts.map(String))
  .toString().trim().split("\n")) {
  const [points, path, ns] = line.split(" ");
  const paths = (native[points] ??= {});
  if (path === "faithful") paths.faithful = Number(ns);
  else if (path.endsWith("-all-cores")) paths.allCores = Number(ns);
  else {
    if (paths.best === undefined) [paths.best, paths.bestName] = [Number(ns), path];
    if (path === "sse2") paths.sse2 = Number(ns);
  }
}
const wasmTiming = (faithful) => timing(process.execPath, [
  "--no-experimental-fetch", join(wasmBuild, "lavalamp-field-timing.js"),
  ...(faithful ? ["faithful"] : []), ...counts.map(String),
]);
const wasm = wasmTiming(false);
const wasmFaithful = wasmTiming(true);
const againstNative = (points, ns) => {
  const n = native[points];
  return `${ns.toFixed(1)} ns (${(ns / n.faithful).toFixed(2)} x x87, ${(ns / n.sse2).toFixed(2)} x SSE2, ` +
    `${(ns / n.best).toFixed(2)} x ${n.bestName})`;
};
for (const points of counts) {
  const n = native[points];
  row(`one wave natively, ${points} points: x87 faithful loop / SSE2 / ${n.bestName} / ${n.bestName} on all cores`,
    `${n.faithful.toFixed(2)} / ${n.sse2.toFixed(2)} / ${n.best.toFixed(2)} / ${n.allCores.toFixed(2)} ns`);
  row(`one wave under node, ${points} points: WebAssembly fast path`, againstNative(points, wasm[points]));
  row(`one wave under node, ${points} points: WebAssembly faithful loop`, againstNative(points, wasmFaithful[points]));
}

// The page's "Painted in" figure, from the second answer to the whole field, a wave.
const pageWave = (points, stats) => ((stats.pictureAt - stats.secondAnswerAt) * 1e6) / waves(points);

// The page's fast path, and with field=faithful its own loop alone.
const pageRuns = counts.flatMap((points) => [
  { points, query: "", what: "" },
  { points, query: "&field=faithful", what: ", faithful loop" },
]);

// --- in chromium ------------------------------------------------------------------------------

const server = await serve(webDir);
const browser = await launchChromium();

async function open(query, init) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1000 }, timezoneId: "UTC" });
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  await page.goto(`${server.url}${query}`);
  return page;
}

// Load: from the start of navigation to the module ready, the page served from this machine.
if (!speedOnly) {
  const loads = [];
  for (let i = 0; i < 5; i++) {
    const page = await open("");
    await page.waitForFunction(() => window.lamp.stats.loadedAt !== null);
    loads.push(await page.evaluate(() => window.lamp.stats.loadedAt));
    await page.context().close();
  }
  loads.sort((a, b) => a - b);
  row("load, navigation to the module ready (median of 5, local server)", `${loads[2].toFixed(0)} ms`);
}

// The painting: from the second answer to the first whole row and to the whole field, and the
// page's frames meanwhile (the gaps between its requestAnimationFrame callbacks).
const recordFrameGaps = () => {
  window.frameGaps = [];
  let last = null;
  const tick = (now) => {
    if (last !== null && window.lamp?.stats.graphicsAt && !window.lamp.stats.pictureAt) {
      window.frameGaps.push(now - last);
    }
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
};
for (const { points, query, what } of pageRuns) {
  const page = await open(`?time=${time}&points=${points}&bandwidth=8${query}`, recordFrameGaps);
  await page.waitForFunction(() => window.lamp.stats.pictureAt !== null, null, { timeout: 300000 });
  const stats = await page.evaluate(() => window.lamp.stats);
  row(`one wave in the page, ${points} points${what}: chromium`, againstNative(points, pageWave(points, stats)));
  if (speedOnly || query !== "") {
    await page.context().close();
    continue;
  }
  const gaps = (await page.evaluate(() => window.frameGaps)).sort((a, b) => a - b);
  const status = await page.$eval("#status", (element) => element.textContent);
  row(`${points} points: second answer to the first row / to the whole field`,
    `${(stats.firstRowAt - stats.secondAnswerAt).toFixed(0)} ms / ` +
    `${(stats.pictureAt - stats.secondAnswerAt).toFixed(0)} ms (page: "${status}")`);
  const at = (share) => gaps[Math.floor(share * (gaps.length - 1))].toFixed(1);
  row(`${points} points: the page's frames while painting, median / 90th percentile gap`,
    `${gaps.length} frames, ${at(0.5)} / ${at(0.9)} ms`);
  await page.context().close();
}

// The same in firefox-esr, where it is installed.
if (haveFirefox()) {
  const firefox = await launchFirefox();
  try {
    const { contexts } = await firefox.send("browsingContext.getTree", {});
    const context = contexts[0].context;
    await firefox.send("browsingContext.setViewport", { context, viewport: { width: 1280, height: 1000 } });
    const evaluate = async (expression) =>
      (await firefox.send("script.evaluate", { expression, target: { context }, awaitPromise: true }))
        .result.value;
    for (const { points, query, what } of pageRuns) {
      await firefox.send("browsingContext.navigate", {
        context, url: `${server.url}?time=${time}&points=${points}&bandwidth=8${query}`, wait: "complete",
      });
      const started = Date.now();
      while (!(await evaluate("window.lamp.stats.pictureAt !== null"))) {
        if (Date.now() - started > 300000) throw new Error(`firefox-esr: no picture of ${points} points`);
        await new Promise((resolve) => setTimeout(resolve, 200));
      }
      const stats = JSON.parse(await evaluate("JSON.stringify(window.lamp.stats)"));
      row(`one wave in the page, ${points} points${what}: firefox-esr`, againstNative(points, pageWave(points, stats)));
    }
  } finally {
    await firefox.close();
  }
}

// The browser's processor time and the pacing, unless only the speed is asked for.
if (!speedOnly) {
  // Processor time of the whole browser (every process this script started but itself).
  function browserTicks() {
    const root = process.pid;
    const parents = new Map();
    const ticks = new Map();
    for (const entry of readdirSync("/proc")) {
      if (!/^\d+$/.test(entry)) continue;
      try {
        const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
        const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
        parents.set(Number(entry), Number(fields[1]));
        ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
      } catch {
        // ended meanwhile
      }
    }
    let total = 0;
    for (const [pid, tick] of ticks) {
      if (pid === root) continue;
      for (let p = pid; p; p = parents.get(p)) {
        if (p === root) {
          total += tick;
          break;
        }
      }
    }
    return total;
  }
  const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"]).toString());
  async function cpuShare(page, seconds) {
    await page.waitForTimeout(1000);
    const before = browserTicks();
    const started = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const used = (browserTicks() - before) / ticksPerSecond;
    return (100 * used) / ((Date.now() - started) / 1000);
  }

  const folder = mkdtempSync(join(tmpdir(), "lavalamp-figures-"));
  try {
    writeFileSync(join(folder, "index.html"),
      "<!doctype html><canvas width=1280 height=960></canvas>" +
      "<script>const f = () => requestAnimationFrame(f); f();</script>");
    const emptyServer = await serve(folder);
    const emptyContext = await browser.newContext({ viewport: { width: 1280, height: 1000 } });
    const empty = await emptyContext.newPage();
    await empty.goto(emptyServer.url);
    const idle = await cpuShare(empty, 10);
    await emptyContext.close();
    await emptyServer.close();

    const page = await open(`?time=${time}&points=10&bandwidth=8`);
    await page.waitForFunction(() => window.lamp.stats.pictureAt !== null);
    const animating = await cpuShare(page, 10);
    row("browser processor time, animating / an empty requestAnimationFrame page",
      `${animating.toFixed(1)} % / ${idle.toFixed(1)} % of one core (headless, no GPU)`);

    // Pacing: the rotation's state on the canvas, read twice over 12 seconds and more.
    const link = await page.$eval("#link", (a) => Object.fromEntries(new URL(a.href).searchParams));
    const run = nativeRun("10", "8", Number(link.time), 128);
    const colours = displayColours(run.retrace_palettes);
    const read = () =>
      page.evaluate(() => {
        const canvas = document.getElementById("picture");
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        const across = canvas.width / 320;
        const down = canvas.height / 200;
        const pixels = [];
        for (let y = 0; y < 200; y++) {
          for (let x = 0; x < 320; x++) {
            const i = (Math.floor((y + 0.5) * down) * canvas.width + Math.floor((x + 0.5) * across)) * 4;
            pixels.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
          }
        }
        return { pixels, at: performance.now(), draws: window.lamp.stats.draws };
      });
    let retraces = 0;
    let previous = null;
    let first = null;
    let last = null;
    const started = Date.now();
    while (Date.now() - started < 20000) {
      const sample = await read();
      const [retrace] = matchingPalettes(Uint32Array.from(sample.pixels), run.pixels, colours);
      if (previous) retraces += (retrace - previous.retrace + 512) % 512;
      previous = { retrace, at: sample.at, draws: sample.draws };
      first ??= previous;
      last = previous;
      await page.waitForTimeout(700);
    }
    const seconds = (last.at - first.at) / 1000;
    row(`rotation steps a second over ${seconds.toFixed(1)} s (exact: 17.5216)`,
      `${(retraces / 4 / seconds).toFixed(3)}; the page drew ${((last.draws - first.draws) / seconds).toFixed(1)} frames a second`);
    await page.context().close();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

await browser.close();
await server.close();

console.log("| figure | value |\n|---|---|");
console.log(rows.join("\n"));
