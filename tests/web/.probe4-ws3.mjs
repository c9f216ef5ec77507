import { serve, webDir, launchChromium } from "./harness.mjs";
import { haveFirefox, launchFirefox } from "./firefox_driver.mjs";
const server = await serve(webDir);
const tfs = process.argv.slice(2);
const browser = await launchChromium();
for (const tf of tfs) {
  const out = [];
  for (const points of [10, 100, 1000]) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 1000 }, timezoneId: "UTC" });
    const page = await context.newPage();
    await page.addInitScript(() => { window.gaps = []; let last = null; const tick = (now) => { if (last !== null && window.lamp?.stats.graphicsAt && !window.lamp.stats.pictureAt) window.gaps.push(now - last); last = now; requestAnimationFrame(tick); }; requestAnimationFrame(tick); });
    await page.goto(`${server.url}?time=1700000000&points=${points}&bandwidth=8&tf=${tf}`);
    await page.waitForFunction(() => window.lamp.stats.pictureAt !== null, null, { timeout: 300000 });
    const s = await page.evaluate(() => window.lamp.stats);
    const g = (await page.evaluate(() => window.gaps)).sort((a, b) => a - b);
    out.push(`${points}: ${(s.pictureAt - s.secondAnswerAt).toFixed(0)} ms (${g.length} frames, median ${g[g.length >> 1]?.toFixed(1)} max ${g.at(-1)?.toFixed(0)})`);
    await context.close();
  }
  console.log("chromium tf", tf, "|", out.join(" | "));
}
await browser.close();
if (process.env.FF) {} const firefox = await launchFirefox();
const { contexts } = await firefox.send("browsingContext.getTree", {});
const context = contexts[0].context;
await firefox.send("browsingContext.setViewport", { context, viewport: { width: 1280, height: 1000 } });
const evaluate = async (expression) => (await firefox.send("script.evaluate", { expression, target: { context }, awaitPromise: true })).result.value;
for (const tf of tfs) {
  const out = [];
  for (const points of [10, 100, 1000]) {
    await firefox.send("browsingContext.navigate", { context, url: `${server.url}?time=1700000000&points=${points}&bandwidth=8&tf=${tf}`, wait: "complete" });
    while (!(await evaluate("window.lamp.stats.pictureAt !== null"))) await new Promise((r) => setTimeout(r, 100));
    const s = JSON.parse(await evaluate("JSON.stringify(window.lamp.stats)"));
    out.push(`${points}: ${(s.pictureAt - s.secondAnswerAt).toFixed(0)} ms`);
  }
  console.log("firefox tf", tf, "|", out.join(" | "));
}
await firefox.close();
await server.close();
