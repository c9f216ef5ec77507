#!/usr/bin/env bash
# What kitty graphics cost in kitty itself, on a virtual X server (Mesa's software OpenGL): once
# the field is painted and only the palette turns, the bytes a second lavalamp writes, the
# pictures a second it sends (its writes traced by strace), and kitty's share of a core, at
# 80 x 25 and 200 x 60 cells; in shared memory, and compressed where kitty cannot read
# lavalamp's shared memory (lavalamp given a /dev/shm of its own: needs root, else skipped).
#
# Usage: scripts/kitty-figures.sh [LAVALAMP] [SECONDS]   (default build/default/lavalamp, 5 s)
set -euo pipefail
cd "$(dirname "$0")/.."
lavalamp=$(realpath "${1:-build/default/lavalamp}")
seconds=${2:-5}
[ -x "$lavalamp" ] || { echo "no lavalamp at $lavalamp: build it first" >&2; exit 1; }
for tool in Xvfb kitty strace; do
  command -v "$tool" >/dev/null || { echo "$tool missing" >&2; exit 1; }
done
source scripts/lib/virtual_display.sh
source scripts/lib/terminal_window.sh
terminal_work_folder
start_virtual_display 1920x1200 "$work/xvfb.log"
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_STATE_HOME="$work/state"
printf '1\n9\n' >"$work/answers"
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# From strace's lines "PID TIME write(FD, "START"..., N) = WRITTEN" between two times: the bytes
# written, and the pictures (commands that send pixels: a=T, a=f) begun.
count() {
  awk -v from="$2" -v to="$3" '$2 >= from && $2 < to && $3 ~ /^write\(/ {
      n = $NF; if (n > 0) bytes += n
      if ($0 ~ /\\33_Ga=[Tf],/) pictures++
    } END { print bytes + 0, pictures + 0 }' "$1"
}

measure() {
  local way=$1 columns=$2 rows=$3 own_shm=""
  [ "$way" = compressed ] && own_shm=1
  rm -f "$work/pid"
  cat >"$work/inner.sh" <<INNER
if [ -n "$own_shm" ]; then
  exec unshare -m sh -c 'mount -t tmpfs tmpfs /dev/shm && echo \$\$ >"$work/pid" &&
    exec strace -f -qq -ttt -e trace=write -e signal=none -s 24 -o "$work/trace" env LAVALAMP_DISPLAY=terminal LANG=C.UTF-8 "$lavalamp" <"$work/answers"'
fi
echo \$\$ >"$work/pid"
exec strace -f -qq -ttt -e trace=write -e signal=none -s 24 -o "$work/trace" env LAVALAMP_DISPLAY=terminal LANG=C.UTF-8 "$lavalamp" <"$work/answers"
INNER
  kitty --config NONE -o font_size=10 -o initial_window_width="${columns}c" \
    -o initial_window_height="${rows}c" -o confirm_os_window_close=0 sh "$work/inner.sh" \
    >"$work/kitty.log" 2>&1 &
  term_pid=$!
  for _ in $(seq 200); do [ -s "$work/pid" ] && break; sleep 0.1; done
  [ -s "$work/pid" ] || { echo "lavalamp did not start in kitty" >&2; cat "$work/kitty.log" >&2; exit 1; }
  sleep 3  # one point paints in well under that
  local from to cpu0 cpu1 bytes pictures
  from=$(date +%s.%N) cpu0=$(cpu "$term_pid")
  sleep "$seconds"
  to=$(date +%s.%N) cpu1=$(cpu "$term_pid")
  kill "$term_pid" 2>/dev/null || true
  wait "$term_pid" 2>/dev/null || true
  term_pid=""
  read -r bytes pictures < <(count "$work/trace" "$from" "$to")
  awk -v w="$way" -v s="$columns x $rows" -v b="$bytes" -v p="$pictures" \
    -v c=$((cpu1 - cpu0)) -v t="$seconds" -v hz="$ticks" \
    'BEGIN { printf "%-13s %-9s %15.0f %18.1f %11.1f%%\n", w, s, b / t, p / t, 100 * c / hz / t }'
}

printf '%-13s %-9s %15s %18s %12s\n' way cells "bytes a second" "pictures a second" "kitty CPU"
ways=(shared-memory)
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then ways+=(compressed); fi
for way in "${ways[@]}"; do
  for size in "80 25" "200 60"; do measure "$way" $size; done
done
