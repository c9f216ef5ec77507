#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (fuzzer, address and undefined-behaviour sanitizers) and
# runs each for a bounded time over its seed corpus. Fails on any finding.
#   FUZZ_SECONDS   time per target (default 60)
#   FUZZ_BUILD_DIR where binaries, the grown corpus and findings go (default build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
out=${FUZZ_BUILD_DIR:-build/fuzz}
cxx=${FUZZ_CXX:-clang++}
mkdir -p "$out"

flags=(-std=c++20 -O1 -g -Wall -Wextra -ffp-contract=off -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc)

# name: the sources the target needs besides its own file
declare -A sources=(
  [console_read_int]="src/runtime/console.cpp $(ls src/pc/*.cpp | tr '\n' ' ')"
)
targets=(console_read_int)
# The capture tool's command line, when the tool is there.
if [ -f src/host/capture/capture_arguments.cpp ]; then
  sources[capture_arguments]="src/host/capture/capture_arguments.cpp src/sim/run_parameters.cpp"
  targets+=(capture_arguments)
fi

status=0
summary=()
for target in "${targets[@]}"; do
  binary="$out/${target}_fuzzer"
  echo "== building $binary"
  # shellcheck disable=SC2086
  "$cxx" "${flags[@]}" "fuzz/${target}_fuzzer.cpp" ${sources[$target]} -o "$binary"

  work="$out/corpus/$target" findings="$out/findings/$target"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  log="$out/$target.log"
  echo "== fuzzing $target for ${seconds} s"
  rc=0
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
    "$binary" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" "$work" "fuzz/corpus/$target" >"$log" 2>&1 || rc=$?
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
