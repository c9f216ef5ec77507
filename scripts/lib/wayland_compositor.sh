# Headless Wayland compositors for scripts that show lavalamp's Wayland window; sourced, not run.
#
#   start_sway WIDTHxHEIGHT@RATE [LOG]
#   start_weston [LOG [WESTON_OPTION...]]
#
# Each starts the compositor without a GPU (pixman), with its own XDG_RUNTIME_DIR under the
# caller's $work folder, and exports XDG_RUNTIME_DIR and WAYLAND_DISPLAY once its socket accepts
# connections, at most 15 s later. sway refuses to run as root: as root it runs as nobody, and
# root's clients reach its socket all the same. sway gets no Xwayland, floats every window, and
# puts lavalamp's without a border at the output's top left corner. Sets compositor_pid for the
# caller's cleanup (stop_compositor); sway's also exports SWAYSOCK for swaymsg. Fails, saying so, when the compositor does not start.
compositor_pid=""

_compositor_runtime_dir() {
  local owner=$1
  chmod 711 "$work"
  mkdir -p "$work/runtime"
  chmod 700 "$work/runtime"
  [ -n "$owner" ] && chown "$owner" "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
}

# Waits until the compositor's socket exists, then names it.
_compositor_socket() {
  local _ socket
  for _ in $(seq 300); do
    socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' 2>/dev/null | head -1)
    if [ -n "$socket" ]; then
      export WAYLAND_DISPLAY=$(basename "$socket")
      return 0
    fi
    kill -0 "$compositor_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "the compositor did not start" >&2
  return 1
}

start_sway() {
  local mode=$1 log=${2:-/dev/null}
  local user=() owner=""
  if [ "$(id -u)" -eq 0 ]; then
    user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    owner=65534:65534
  fi
  _compositor_runtime_dir "$owner"
  mkdir -p "$work/sway-home"
  [ -n "$owner" ] && chown "$owner" "$work/sway-home"
  cat >"$work/sway-config" <<CONFIG
xwayland disable
output HEADLESS-1 mode $mode position 0 0
for_window [title=".*"] floating enable
for_window [app_id="lavalamp"] border none, move absolute position 0 0
CONFIG
  chmod 644 "$work/sway-config"
  env -u WAYLAND_DISPLAY -u DISPLAY HOME="$work/sway-home" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    "${user[@]}" sway -c "$work/sway-config" >"$log" 2>&1 &
  compositor_pid=$!
  _compositor_socket || return 1
  local _
  for _ in $(seq 300); do
    SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*' | head -1)
    [ -n "$SWAYSOCK" ] && export SWAYSOCK && return 0
    sleep 0.05
  done
  echo "sway's IPC socket did not appear" >&2
  return 1
}

start_weston() {
  local log=${1:-/dev/null}
  shift || true
  _compositor_runtime_dir ""
  env -u WAYLAND_DISPLAY -u DISPLAY XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" \
    weston --backend=headless-backend.so --use-pixman --socket=wayland-weston \
    --idle-time=0 "$@" >"$log" 2>&1 &
  compositor_pid=$!
  _compositor_socket
}

stop_compositor() {
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null && wait "$compositor_pid" 2>/dev/null
  compositor_pid=""
}
