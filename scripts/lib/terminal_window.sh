# A terminal's window on the virtual X server for scripts that look at it; sourced, not run.
#
#   terminal_work_folder
#     Makes the script's $work folder and, at its exit, ends the terminal ($term_pid) and the X
#     server ($xvfb_pid) it started and removes the folder.
#
#   start_terminal_window SEARCH_OPTION PATTERN COMMAND [ARGUMENT...]
#     Starts the terminal's command in the background and waits (at most 30 s) for its window,
#     found by `xdotool search --onlyvisible SEARCH_OPTION PATTERN`: sets $term_pid and $window.
#     Xvfb refuses a connection now and then when many come and go at once (the rest of the
#     suite): a terminal that ended without a window is started again, three times at the most.
#     Status 1 when no window came.
terminal_work_folder() {
  work=$(mktemp -d)
  xvfb_pid=""
  term_pid=""
  trap terminal_cleanup EXIT
}

terminal_cleanup() {
  [ -n "$term_pid" ] && kill "$term_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}

start_terminal_window() {
  local option=$1 pattern=$2 _attempt _
  shift 2
  window=""
  for _attempt in 1 2 3; do
    "$@" &
    term_pid=$!
    for _ in $(seq 300); do
      window=$(xdotool search --onlyvisible "$option" "$pattern" 2>/dev/null | head -1) || true
      [ -n "$window" ] && return 0
      kill -0 "$term_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$term_pid" 2>/dev/null || true
    wait "$term_pid" 2>/dev/null || true
    term_pid=""
  done
  return 1
}
