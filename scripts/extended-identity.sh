#!/usr/bin/env bash
# The pictures of the program built with its extended precision in software against the x87
# build's over the wide table: 4 seeds x 8 bandwidths (1, 3, 8, -5, 100, 1000, 32767, -32768)
# x 23 point counts from 1 to 200, every pixel of each field, and the palette ramp. The test
# suite runs a representative few of these; this runs all 736, split over parallel shards.
# With --wasm, the software build is the WebAssembly one, run under node.
#
#   scripts/extended-identity.sh [--wasm]    (JOBS shards side by side, default 8)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-8}

scripts/install-deps --tests
cmake --preset default -DLAVALAMP_TESTS=ON -DLAVALAMP_BENCHMARKS=ON >/dev/null
cmake --build --preset default --target lavalamp_soft_identity_tests >/dev/null
test_binary=build/default/tests/extended/lavalamp_soft_identity_tests
build=native
if [ "${1:-}" = --wasm ]; then
  scripts/extended-wasm-build.sh
  fetch_flag=""
  node --help | grep -q -- --no-experimental-fetch && fetch_flag=--no-experimental-fetch
  export LAVALAMP_SOFT_PICTURES="node $fetch_flag $PWD/build/extended-wasm/soft_pictures.js"
  build="WebAssembly ($(node --version))"
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
pids=()
for ((shard = 0; shard < jobs; ++shard)); do
  LAVALAMP_IDENTITY_SWEEP=1 GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
    "$test_binary" --gtest_brief=1 >"$logs/$shard" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

passed=$(cat "$logs"/* | awk '/^\[  PASSED  \] [0-9]+ test/ { n += $4 } END { print n + 0 }')
failed=$(cat "$logs"/* | grep -c '^\[  FAILED  \] .*/' || true)
cat "$logs"/* | grep -E '^\[  FAILED  \] .*/|Failure|pixel \(' | head -40 || true
echo "identity of the $build software build: ${passed:-0} tests passed, $failed failed" \
  "($(($(date +%s) - start)) s, $jobs shards)"
exit "$status"
