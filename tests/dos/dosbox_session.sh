# Running LAVALAMP.COM in DOSBox under the X display the caller started, for the DOSBox scripts;
# sourced, not run. Needs $work (the caller's folder), $com (the .COM) and $work/SETCLOCK.COM,
# and keeps the running DOSBox's process id in dosbox_pid for the caller's cleanup.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wait_for() {  # tenths-of-a-second limit, command...
  local limit=$1
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The window of the DOSBox this script started.
dosbox_window() {
  local id
  for id in $(xdotool search --onlyvisible --name "DOSBox" 2>/dev/null); do
    [ "$(xdotool getwindowpid "$id" 2>/dev/null)" = "$dosbox_pid" ] && { echo "$id"; return 0; }
  done
  return 1
}

title_names_program() {
  local id
  id=$(dosbox_window) || return 1
  xdotool getwindowname "$id" 2>/dev/null | grep -q LAVALAMP
}

# start_dosbox NAME CYCLES AUTOEXEC-LINES...: DOSBox with drive C: at $work/NAME, running the
# lines; the exit status of the last program goes to C:\STATUS.TXT.
start_dosbox() {
  local name=$1 cycles=$2
  shift 2
  local drive=$work/$name
  mkdir -p "$drive/captures"
  cp "$com" "$drive/LAVALAMP.COM"
  cp "$work/SETCLOCK.COM" "$drive/"
  {
    echo "[sdl]"
    echo "output=surface"
    echo "[dosbox]"
    echo "machine=svga_s3"
    echo "memsize=16"
    echo "captures=$drive/captures"
    echo "[cpu]"
    echo "core=auto"
    echo "cycles=$cycles"
    echo "[mixer]"
    echo "nosound=true"
    echo "[autoexec]"
    echo "mount c $drive"
    echo "c:"
    echo "SETCLOCK"
    echo "set TZ=UTC0"
    printf '%s\n' "$@"
    echo "if errorlevel 4 goto other"
    echo "if errorlevel 3 goto three"
    echo "if errorlevel 1 goto one"
    echo "echo 0 >STATUS.TXT"
    echo "goto end"
    echo ":three"
    echo "echo 3 >STATUS.TXT"
    echo "goto end"
    echo ":one"
    echo "if errorlevel 2 goto other"
    echo "echo 1 >STATUS.TXT"
    echo "goto end"
    echo ":other"
    echo "echo other >STATUS.TXT"
    echo ":end"
    echo "exit"
  } >"$drive/dosbox.conf"
  # On a busy machine SDL's first connection to the X server now and then fails at once
  # ("Couldn't open X11 display"): DOSBox is started again then, a few times.
  local attempt
  for attempt in $(seq 10); do
    SDL_AUDIODRIVER=dummy dosbox -conf "$drive/dosbox.conf" -noconsole >"$drive/dosbox.log" 2>&1 &
    dosbox_pid=$!
    wait_for 100 dosbox_window_or_gone || true
    kill -0 "$dosbox_pid" 2>/dev/null && return 0
    wait "$dosbox_pid" || true
    grep -q "Couldn't open X11 display" "$drive/dosbox.log" || return 0
    echo "DOSBox could not open the display (attempt $attempt); again" >&2
  done
}

dosbox_window_or_gone() {
  dosbox_window >/dev/null || ! kill -0 "$dosbox_pid" 2>/dev/null
}

# Types text into the DOSBox window once the program runs in it.
type_answers() {  # name, text
  local name=$1 id
  shift
  if ! wait_for 200 title_names_program; then
    fail "the program never started in DOSBox"
    for id in $(xdotool search --name "DOSBox" 2>/dev/null); do
      echo "  window $id, process $(xdotool getwindowpid "$id" 2>/dev/null): $(xdotool getwindowname "$id")" >&2
    done
    sed 's/^/  /' "$work/$name/dosbox.log" >&2
    return 1
  fi
  id=$(dosbox_window)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool type --delay 60 "$1"
  xdotool key Return
}

# Takes one capture; its path on stdout.
take_capture() {
  local drive=$1 id before
  id=$(dosbox_window)
  before=$(ls "$drive/captures" | wc -l)
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  xdotool key ctrl+F5
  wait_for 50 bash -c "[ \$(ls '$drive/captures' | wc -l) -gt $before ]" || return 1
  local newest
  newest=$(ls -t "$drive/captures"/*.png | head -1)
  # Whole once its last chunk, IEND, is written.
  wait_for 50 bash -c "tail -c 12 '$newest' | grep -q IEND" || return 1
  echo "$newest"
}

wait_for_exit() {
  local i
  for i in $(seq 300); do
    kill -0 "$dosbox_pid" 2>/dev/null || { wait "$dosbox_pid" || true; dosbox_pid=""; return 0; }
    sleep 0.1
  done
  fail "DOSBox did not end"
  kill "$dosbox_pid" 2>/dev/null || true
  dosbox_pid=""
}
