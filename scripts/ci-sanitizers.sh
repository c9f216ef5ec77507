#!/usr/bin/env bash
# The test suite under the sanitizers, stopping at the first report:
# - the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer (preset asan);
# - the tests that run the program thread beside a front end or another program (label
#   reliability: the concurrency tests, the mode switch's hand-over, two machines side by side, the
#   terminal faults; and the end-to-end runs) built with ThreadSanitizer (preset tsan).
# Ends with one summary line per build and fails when any test fails or any report is found.
#   ASAN_BUILD_DIR, TSAN_BUILD_DIR  build trees (default: the presets' own, build/asan, build/tsan)
#   CTEST_JOBS                      tests run side by side (default 2)
#   LAVALAMP_NO_SKIPS=1             a skipped test fails (scripts/lib/test_skips.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/test_skips.sh
scripts/install-deps --tests
asan_dir=${ASAN_BUILD_DIR:-build/asan}
tsan_dir=${TSAN_BUILD_DIR:-build/tsan}
jobs=${CTEST_JOBS:-2}

asan_options=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/scripts/tsan-suppressions.txt"

report_pattern='ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer|ERROR: ThreadSanitizer'
summary=()
status=0
skips=$(mktemp)
trap 'rm -f "$skips"' EXIT

# Runs ctest in a build tree with the given arguments; adds up tests, failures and reports.
declare -A run failed reports
run_tests() {
  local name=$1 dir=$2
  shift 2
  local log full="$dir/Testing/Temporary/LastTest.log"
  log=$(mktemp)
  rm -f "$full"
  local rc=0
  ctest --test-dir "$dir" --output-on-failure --timeout 600 -j "$jobs" "$@" 2>&1 | tee "$log" || rc=$?
  local total failures found
  total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -1)
  failures=$(sed -n 's/.*, \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -1)
  # Every test's output, passing or not, is in ctest's own log of the run.
  [ -f "$full" ] || full=$log
  found=$(grep -cE "$report_pattern" "$full" || true)
  report_skips "$log" "$full" >>"$skips" || rc=1
  rm -f "$log"
  if [ -z "$total" ]; then  # no test matched, or ctest failed before running any
    total=0 failures=$((rc != 0))
  fi
  run[$name]=$(( ${run[$name]:-0} + total ))
  failed[$name]=$(( ${failed[$name]:-0} + failures ))
  reports[$name]=$(( ${reports[$name]:-0} + found ))
  [ "$rc" -eq 0 ] && [ "$found" -eq 0 ] || status=1
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite"
cmake --preset asan -B "$asan_dir"
cmake --build "$asan_dir" -j "$jobs"
ASAN_OPTIONS=$asan_options run_tests asan "$asan_dir" -E '^window_end_to_end$'
# The window run loads the X and OpenGL drivers, which SDL unloads again at exit; what those
# libraries keep for the process's lifetime then has no owner LeakSanitizer can see. Everything
# else of both sanitizers stays on for it.
if ctest --test-dir "$asan_dir" -N -R '^window_end_to_end$' | grep -q 'Total Tests: 1'; then
  ASAN_OPTIONS=$asan_options:detect_leaks=0 run_tests asan "$asan_dir" -R '^window_end_to_end$'
fi
summary+=("sanitizers: asan+ubsan: ${run[asan]} tests run, ${failed[asan]} failed, ${reports[asan]} reports")

echo "== ThreadSanitizer: the program thread beside a front end"
cmake --preset tsan -B "$tsan_dir"
cmake --build "$tsan_dir" -j "$jobs"
# The sixel and kitty copies of the terminal tests are left to the other builds: they run the same
# threads and hand-overs as the cell and palette copies, and differ only in what the front end
# writes on its own thread.
run_tests tsan "$tsan_dir" -L reliability -E '^(KittyMode|SixelMode)\.'
run_tests tsan "$tsan_dir" -R '^(terminal|window|wayland_sway|wayland_weston)_end_to_end$'
summary+=("sanitizers: tsan: ${run[tsan]} tests run, ${failed[tsan]} failed, ${reports[tsan]} reports")

printf '%s\n' "${summary[@]}"
cat "$skips"
exit "$status"
