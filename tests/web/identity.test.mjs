// The WebAssembly build of the program and its emulated PC, run by node, against the native
// build: the same pictures, palettes and refusals over a table of cases (lavalamp-record table,
// one source built twice). LAVALAMP_IDENTITY=full runs the whole table, else its quick part. The
// native build paints with the x87 through the program's own loop alone, the WebAssembly build
// through its fast path (SIMD, falling back to the extended arithmetic in software).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { test } from "node:test";

import { nativeBuild, requireFile, wasmBuild } from "./harness.mjs";

const tableArguments = process.env.LAVALAMP_IDENTITY === "full" ? ["table"] : ["table", "--quick"];
const env = { ...process.env, TZ: "UTC" };
delete env.LAVALAMP_FIELD;

function lines(command, args, extra = {}) {
  return execFileSync(command, args, { env: { ...env, ...extra }, maxBuffer: 16 << 20 })
    .toString().trimEnd().split("\n");
}

const native = lines(requireFile(join(nativeBuild, "lavalamp-record"), "build the native tree"),
  tableArguments, { LAVALAMP_FIELD: "faithful" });
const started = Date.now();
const wasm = lines(process.execPath, [
  "--no-experimental-fetch",
  requireFile(join(wasmBuild, "lavalamp-record.js"), "build the page (scripts/web)"),
  ...tableArguments,
]);
const wasmSeconds = (Date.now() - started) / 1000;

test("both builds run the same table", (t) => {
  t.diagnostic(`${native.length} cases; the WebAssembly build took ${wasmSeconds.toFixed(1)} s`);
  assert.ok(native.length >= 100, `only ${native.length} cases`);
  assert.equal(wasm.length, native.length);
});

for (let i = 0; i < native.length; i++) {
  const name = native[i].split(":")[0];
  test(`${name}: the WebAssembly build gives the native picture`, () => {
    assert.equal(wasm[i], native[i]);
  });
}

// The page's fast-path kernel (WebAssembly's SIMD128) against the native SSE2 one: the same bits
// for every wave a pixel can have and every mean and bound of whole fields. Only an x86-64 build
// has SSE2's kernel.
const kernelBits = (command, args) =>
  execFileSync(command, args, { env, maxBuffer: 1 << 20 }).toString().trimEnd().split("\n");

test("the page's kernel computes the native SSE2 kernel's bits", { skip: process.arch !== "x64" }, () => {
  const nativeBits = kernelBits(
    requireFile(join(nativeBuild, "lavalamp-kernel-bits"), "build the native tree"), []);
  const wasmBits = kernelBits(process.execPath, [
    "--no-experimental-fetch",
    requireFile(join(wasmBuild, "lavalamp-kernel-bits.js"), "build the page (scripts/web)"),
  ]);
  assert.ok(nativeBits.length >= 10, nativeBits.join("\n"));
  assert.deepEqual(wasmBits, nativeBits);
});
