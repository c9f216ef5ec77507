// What the page's tests share: the builds they compare, a static file server on 127.0.0.1 for
// the page, Debian's chromium, a PNG reader, and the emulated screen's colours.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { inflateSync } from "node:zlib";

const root = resolve(fileURLToPath(import.meta.url), "../../..");

// The page (scripts/web), the WebAssembly build tree and the native one (scripts/test).
export const webDir = resolve(root, process.env.LAVALAMP_WEB_DIR ?? "build/web");
export const wasmBuild = resolve(root, process.env.LAVALAMP_WASM_BUILD ?? "build/wasm");
export const nativeBuild = resolve(root, process.env.LAVALAMP_NATIVE_BUILD ?? "build/default");

export function requireFile(path, hint) {
  if (!existsSync(path)) throw new Error(`${path} is missing: ${hint}`);
  return path;
}

// --- the native build ------------------------------------------------------------------------

// The native tools paint the field with the x87 through the program's own loop alone: the page's
// pictures, from its fast path, are held against the faithful ones.
const nativeEnv = { ...process.env, TZ: "UTC", LAVALAMP_FIELD: "faithful" };

const recordTool = () =>
  requireFile(join(nativeBuild, "lavalamp-record"), "build the native tree (scripts/test)");
const captureTool = () =>
  requireFile(join(nativeBuild, "lavalamp-capture"), "build the native tree (scripts/test)");

// One native run as lavalamp-record dumps it: the dialogue, farewell, errors, the screen's
// palette indices and the palette of every retrace over `steps` rotation steps.
export function nativeRun(points, bandwidth, time, steps) {
  const out = execFileSync(recordTool(), ["dump", points, bandwidth, String(time), String(steps)], {
    env: nativeEnv,
    maxBuffer: 64 << 20,
  });
  const run = JSON.parse(out.toString("latin1"));
  run.pixels = Buffer.from(run.pixels, "hex");
  run.retrace_palettes = run.retrace_palettes.map((hex) => Buffer.from(hex, "hex"));
  return run;
}

// lavalamp-capture's own picture for these answers and calendar second: palette indices.
export function capturedPicture(points, bandwidth, time) {
  const folder = mkdtempSync(join(tmpdir(), "lavalamp-web-test-"));
  try {
    const png = join(folder, "capture.png");
    execFileSync(captureTool(), [
      "--points", String(points), "--bandwidth", String(bandwidth), "--time", String(time),
      "--steps", "0", "--png", png,
    ], { env: nativeEnv, stdio: ["ignore", "ignore", "inherit"] });
    return readPng(readFileSync(png));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// --- PNG ------------------------------------------------------------------------------------

// 8-bit, not interlaced, of colour type 2 (RGB), 3 (palette) or 6 (RGBA): {width, height,
// channels, data} with the palette indices for type 3, else the colour channels.
export function readPng(file) {
  let offset = 8;
  let header = null;
  const compressed = [];
  while (offset < file.length) {
    const length = file.readUInt32BE(offset);
    const type = file.toString("latin1", offset + 4, offset + 8);
    const body = file.subarray(offset + 8, offset + 8 + length);
    if (type === "IHDR") {
      header = {
        width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], type: body[9],
        interlace: body[12],
      };
    } else if (type === "IDAT") {
      compressed.push(body);
    }
    offset += 12 + length;
  }
  const channels = { 2: 3, 3: 1, 6: 4 }[header.type];
  if (header.depth !== 8 || !channels || header.interlace !== 0) {
    throw new Error(`unsupported PNG: ${JSON.stringify(header)}`);
  }
  const raw = inflateSync(Buffer.concat(compressed));
  const stride = header.width * channels;
  const data = Buffer.alloc(stride * header.height);
  for (let y = 0; y < header.height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= channels ? data[y * stride + x - channels] : 0;
      const up = y > 0 ? data[(y - 1) * stride + x] : 0;
      const corner = x >= channels && y > 0 ? data[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - corner)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      data[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  return { width: header.width, height: header.height, channels, data };
}

// --- the emulated screen's colours -------------------------------------------------------------

// A 6-bit DAC value on an 8-bit display, as the native front ends and picture writers widen it.
export const widen = (v) => Math.floor((v * 255 + 31) / 63);

// Each palette (768 bytes of 6-bit red, green, blue) as 256 packed 24-bit display colours.
export function displayColours(palettes) {
  return palettes.map((palette) => {
    const colours = new Uint32Array(256);
    for (let i = 0; i < 256; i++) {
      colours[i] =
        (widen(palette[3 * i]) << 16) | (widen(palette[3 * i + 1]) << 8) | widen(palette[3 * i + 2]);
    }
    return colours;
  });
}

// The palettes under which the screen of these indices shows as `shown` (packed colours, one a
// pixel): their numbers in `colours`, maybe none.
export function matchingPalettes(shown, indices, colours) {
  const matches = [];
  for (let p = 0; p < colours.length; p++) {
    const palette = colours[p];
    let i = 0;
    while (i < indices.length && palette[indices[i]] === shown[i]) i++;
    if (i === indices.length) matches.push(p);
  }
  return matches;
}

// --- the page on a server of the test's own ---------------------------------------------------

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// Serves `folder` on 127.0.0.1, on a port of the system's choosing, until closed.
export async function serve(folder) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = normalize(join(folder, path.endsWith("/") ? `${path}index.html` : path));
    if (!file.startsWith(folder + sep) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[extname(file)] ?? "application/octet-stream" });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}

// Debian's chromium, headless; the sandbox off only where it cannot start, as root.
export async function launchChromium() {
  const { chromium } = await import("playwright-core");
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: "/usr/bin/chromium", args });
}
