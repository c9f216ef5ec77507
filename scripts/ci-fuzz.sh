#!/usr/bin/env bash
# Builds the libFuzzer targets (CMake preset fuzz: clang with the fuzzer, address and
# undefined-behaviour sanitizers) and runs each for a bounded time over its seed corpus. Fails on any finding.
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_BUILD_DIR where binaries, the grown corpus and findings go (default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
out=${FUZZ_BUILD_DIR:-build/fuzz}
mkdir -p "$out"
scripts/install-deps clang libclang-rt-14-dev

echo "== building the fuzzers (preset fuzz)"
cmake --preset fuzz -B "$out" >/dev/null
cmake --build "$out"
targets=()
for source in fuzz/*_fuzzer.cpp; do
  name=$(basename "$source" _fuzzer.cpp)
  [ -x "$out/fuzz/${name}_fuzzer" ] && targets+=("$name")
done

# The targets run side by side: each is one process for a fixed time, so the stage lasts one
# target's time, not the sum.
fuzz_one() {
  local target=$1
  local binary="$out/fuzz/${target}_fuzzer"
  local work="$out/corpus/$target" findings="$out/findings/$target"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  local log="$out/$target.log" rc=0
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
    "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
  echo "$rc" >"$out/$target.rc"
}

echo "== fuzzing ${targets[*]} for ${seconds} s each, side by side"
pids=()
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  pids+=($!)
done
wait "${pids[@]}" || true

status=0
summary=()
for target in "${targets[@]}"; do
  binary="$out/fuzz/${target}_fuzzer"
  work="$out/corpus/$target" findings="$out/findings/$target" log="$out/$target.log"
  rc=$(cat "$out/$target.rc" 2>/dev/null || echo 1)
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  per_second=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(find "$work" -type f | wc -l)
  found=$(find "$findings" -type f | wc -l)
  if [ "$rc" -ne 0 ] || [ "$found" -ne 0 ]; then
    status=1
    tail -n 60 "$log"
    echo "fuzz: $target FAILED (exit $rc); reproduce with: $binary $findings/<file>"
  fi
  seeds=$(find "fuzz/corpus/$target" -type f | wc -l)
  summary+=("fuzz: $target: ${executions:-0} executions in ${seconds} s (${per_second:-0}/s), corpus ${corpus} grown from ${seeds} seeds, findings ${found}")
done

printf '%s\n' "${summary[@]}"
exit "$status"
