# A virtual X server for scripts that show lavalamp's window or an xterm; sourced, not run.
#
#   start_virtual_display WIDTHxHEIGHT [LOG]
#
# Starts Xvfb (24-bit, no TCP) on a display number it picks itself and exports DISPLAY once the
# server accepts connections, at most 15 s later. Sets xvfb_pid for the caller's cleanup; needs
# the caller's $work folder. Fails, saying so, when the server does not start.
start_virtual_display() {
  local size=$1 log=${2:-/dev/null} _ attempt
  # A server that said it was ready but takes no client is started again on another number.
  for attempt in 1 2 3; do
    rm -f "$work/display"
    # The server writes its display's number once it accepts connections. -noreset: a server
    # resets whenever its last client leaves, refusing connections meanwhile, and the scripts'
    # own looks at the screen (xdotool, import) come and go while lavalamp connects.
    Xvfb -displayfd 8 -screen 0 "${size}x24" -nolisten tcp -noreset 8>"$work/display" 2>"$log" &
    xvfb_pid=$!
    for _ in $(seq 300); do
      [ -s "$work/display" ] && break
      sleep 0.05
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$(head -1 "$work/display")"
    if ! command -v xdotool >/dev/null || xdotool getdisplaygeometry >/dev/null 2>&1; then
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  echo "Xvfb took no client on three displays" >&2
  return 1
}
