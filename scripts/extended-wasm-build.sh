#!/usr/bin/env bash
# Builds the program's code and the emulated PC beneath it as WebAssembly for node, with the
# extended arithmetic in software (there is no x87 there), into build/extended-wasm/:
#   field_wave_time.js   ns per wave of render_field (bench/field_wave_time.cpp)
#   soft_pictures.js     the field and the palette ramp, raw (tests/extended/soft_pictures.cpp)
# emcc runs its own tools under node, which must find Debian's node modules; the program ends by
# an exception, hence -fexceptions; NODERAWFS gives the programs node's own standard output.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps emscripten nodejs
out=build/extended-wasm
mkdir -p "$out"
program=(src/sim/*.cpp src/vga/*.cpp src/runtime/*.cpp src/pc/*.cpp)
flags=(-std=c++20 -O2 -fexceptions -ffp-contract=off -fno-fast-math -Wall -Wextra
       -sENVIRONMENT=node -sNODERAWFS=1 -Isrc -Ibench)
for tool in bench/field_wave_time.cpp tests/extended/soft_pictures.cpp; do
  name=$(basename "$tool" .cpp)
  NODE_PATH=/usr/share/nodejs em++ "${flags[@]}" "${program[@]}" "$tool" -o "$out/$name.js" &
done
wait
