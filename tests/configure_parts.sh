#!/usr/bin/env bash
# The configure step on a machine without SDL2, libpng or giflib (CMake told not to find them):
# it fails, naming the library and the option that leaves its part out; with those options it
# succeeds, and lavalamp builds without the window and without the capture tool.
#   configure_parts.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL ($case_name): $*"; cat "$work/log"; exit 1; }

# Configures a fresh build tree of the case's own with the given options; its status is cmake's.
configure() {
  local tree="$work/$1"
  shift
  cmake -S "$source_dir" -B "$tree" -G Ninja -DLAVALAMP_TESTS=OFF -DLAVALAMP_BENCHMARKS=OFF "$@" \
    >"$work/log" 2>&1
}

# Each case: a name, the library hidden from CMake, the words its failure must hold.
cases=(
  "no SDL2|SDL2|-DLAVALAMP_WINDOW=OFF"
  "no libpng|PNG|-DLAVALAMP_CAPTURE=OFF"
  "no giflib|GIF|-DLAVALAMP_CAPTURE=OFF"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case_name package option <<<"$entry"
  configure "$package" "-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON" && fail "the configure step succeeded"
  grep -q -- "$option" "$work/log" || fail "the failure does not name $option"
  configure "$package-off" "-DCMAKE_DISABLE_FIND_PACKAGE_$package=ON" "$option" ||
    fail "the configure step failed with $option"
  echo "$case_name: ok"
done

case_name="neither part"
configure none -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GIF=ON -DLAVALAMP_WINDOW=OFF -DLAVALAMP_CAPTURE=OFF ||
  fail "the configure step failed"
targets=$(ninja -C "$work/none" -t targets all)
grep -q '^lavalamp-capture:' <<<"$targets" && fail "lavalamp-capture is still built"
grep -q 'lavalamp_window' <<<"$targets" && fail "the window is still built"
cmake --build "$work/none" --target lavalamp >"$work/log" 2>&1 || fail "lavalamp does not build"
# Asked for the window it does not have, lavalamp says so on one line and exits 1.
status=0
LAVALAMP_DISPLAY=window "$work/none/lavalamp" </dev/null >"$work/out" 2>"$work/log" || status=$?
[ "$status" = 1 ] && [ "$(wc -l <"$work/log")" = 1 ] || fail "status $status asking for the window"
echo "$case_name: ok"
