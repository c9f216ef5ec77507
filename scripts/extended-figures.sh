#!/usr/bin/env bash
# Nanoseconds per wave of the program's render_field, side by side: the native build with the x87
# unit, the native build with the extended arithmetic in software, and the software arithmetic
# compiled to WebAssembly by emscripten and run under node. Prints a table with the ratios to the
# x87 build; the goal for the browser is WebAssembly within 8 times the x87 build.
#
#   scripts/extended-figures.sh [POINTS...]    (default 1 10 100; LAVALAMP_BENCH_SECONDS per count)
set -euo pipefail
cd "$(dirname "$0")/.."

counts=("$@")
[ ${#counts[@]} -eq 0 ] && counts=(1 10 100)

scripts/install-deps --tests
cmake --preset default -DLAVALAMP_TESTS=ON -DLAVALAMP_BENCHMARKS=ON >/dev/null
cmake --build --preset default --target field_wave_time field_wave_time_soft >/dev/null

scripts/extended-wasm-build.sh
wasm_dir=build/extended-wasm

run() { "$@" "${counts[@]}" | awk '{print $3}'; }
mapfile -t x87 < <(run build/default/bench/field_wave_time)
mapfile -t soft < <(run build/default/bench/field_wave_time_soft)
# node 18 and later fetch the .wasm file with their own fetch, which knows no file paths.
fetch_flag=""
node --help | grep -q -- --no-experimental-fetch && fetch_flag=--no-experimental-fetch
mapfile -t wasm < <(run node $fetch_flag "$wasm_dir/field_wave_time.js")

echo "ns per wave of render_field, bandwidth 8 ($(node --version) for WebAssembly)"
printf '%6s  %8s  %14s  %13s  %10s  %11s\n' points x87 software-native software-wasm "native/x87" "wasm/x87"
for i in "${!counts[@]}"; do
  awk -v n="${counts[$i]}" -v a="${x87[$i]}" -v b="${soft[$i]}" -v c="${wasm[$i]}" \
    'BEGIN { printf "%6d  %8.1f  %14.1f  %13.1f  %10.2f  %11.2f\n", n, a, b, c, b / a, c / a }'
done
