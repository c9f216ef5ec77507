// The page's files for offline use and a home screen, made after the page is installed into
// WEB_DIR from WASM_BUILD (scripts/web):
// - icon-192.png and icon-512.png, the lamp's own picture (10 points, bandwidth 8, the second
//   1700000000, the palette as painted) painted by the WebAssembly build under node, its middle
//   square shown at the 4:3 the monitor shows it, nearest neighbour;
// - sw.js with the digest of every file it keeps, so that each new build is a new worker with a
//   cache of its own.
//   node scripts/lib/web-offline.mjs WASM_BUILD WEB_DIR
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync, readdirSync, renameSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";

const [wasmBuild, webDir] = process.argv.slice(2);
if (!wasmBuild || !webDir) {
  console.error("usage: node web-offline.mjs WASM_BUILD WEB_DIR");
  process.exit(2);
}

// --- the icons ---------------------------------------------------------------------------------

// Node's own fetch would take the module's file for an address.
const run = JSON.parse(execFileSync(process.execPath, ["--no-experimental-fetch",
  join(wasmBuild, "lavalamp-record.js"), "dump", "10", "8", "1700000000", "1",
], { env: { ...process.env, TZ: "UTC" }, maxBuffer: 64 << 20 }).toString("latin1"));
const indices = Buffer.from(run.pixels, "hex");
const palette = Buffer.from(run.retrace_palettes[0], "hex");
const widen = (v) => Math.floor((v * 255 + 31) / 63);  // a 6-bit DAC value on an 8-bit display

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}

// The square of the 4:3 picture's middle: 240 of the 320 columns (40 to 279), and the 199 rows
// the field paints (the last row stays black), each emulated pixel as tall as the monitor
// shows it.
function icon(size) {
  const raw = Buffer.alloc(size * (1 + size * 3));
  for (let y = 0; y < size; y++) {
    const row = Math.floor(((y + 0.5) * 199) / size);
    raw[y * (1 + size * 3)] = 0;  // no filter
    for (let x = 0; x < size; x++) {
      const column = 40 + Math.floor(((x + 0.5) * 240) / size);
      const index = indices[row * 320 + column];
      const at = y * (1 + size * 3) + 1 + x * 3;
      for (let c = 0; c < 3; c++) raw[at + c] = widen(palette[index * 3 + c]);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header), chunk("IDAT", deflateSync(raw, { level: 9 })), chunk("IEND", Buffer.alloc(0)),
  ]);
}

// Written beside and renamed over, so that a file is never seen half written.
function writeWhole(path, contents) {
  writeFileSync(`${path}.part`, contents);
  renameSync(`${path}.part`, path);
}

for (const size of [192, 512]) writeWhole(join(webDir, `icon-${size}.png`), icon(size));

// --- the worker's build digest -------------------------------------------------------------------

const digest = createHash("sha256");
for (const name of readdirSync(webDir).sort()) {
  if (name === "sw.js" || !statSync(join(webDir, name)).isFile()) continue;
  digest.update(`${name}\0`);
  digest.update(readFileSync(join(webDir, name)));
}
const worker = readFileSync(join(webDir, "sw.js"), "utf8");
const stamped = worker.replace(/^const build = ".*";$/m,
  `const build = "${digest.digest("hex").slice(0, 16)}";`);
if (stamped === worker && !/^const build = "[0-9a-f]{16}";$/m.test(worker)) {
  console.error(`${join(webDir, "sw.js")} has no build line to stamp`);
  process.exit(1);
}
writeWhole(join(webDir, "sw.js"), stamped);
