# A virtual X server for scripts that show lavalamp's window or an xterm; sourced, not run.
#
#   start_virtual_display WIDTHxHEIGHT [LOG]
#
# Starts Xvfb (24-bit, no TCP) on a display number it picks itself and exports DISPLAY once the
# server accepts connections, at most 15 s later. Sets xvfb_pid for the caller's cleanup; needs
# the caller's $work folder. Fails, saying so, when the server does not start.
start_virtual_display() {
  local size=$1 log=${2:-/dev/null} _
  rm -f "$work/display"
  # The server writes its display's number once it accepts connections.
  Xvfb -displayfd 8 -screen 0 "${size}x24" -nolisten tcp 8>"$work/display" 2>"$log" &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
  export DISPLAY=":$(head -1 "$work/display")"
}
