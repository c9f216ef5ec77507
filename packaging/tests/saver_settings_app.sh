#!/usr/bin/env bash
# Debian's xscreensaver-settings with lavalamp-saver selected, on a virtual X server, run as the
# user nobody: it reads the hack's settings file from /usr/share/xscreensaver/config (a file it
# cannot read crashes it, SIGSEGV) and previews the hack in its window with the settings' options.
# Passes when it stays up and the preview runs the hack, given --root and --window-id.
#   saver_settings_app.sh HACK-FOLDER   (where lavalamp-saver is: /usr/libexec/xscreensaver)
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/virtual_display.sh"
hacks=$1
for tool in Xvfb xscreensaver-settings setpriv; do
  command -v "$tool" >/dev/null || { echo "$tool missing"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "only root can run the settings app as another user"; exit 77; }
[ -f /usr/share/xscreensaver/config/lavalamp-saver.xml ] || { echo "the settings file is not installed"; exit 1; }
user_id=$(id -u nobody) group_id=$(id -g nobody)

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
  pkill -u "$user_id" -x lavalamp-saver 2>/dev/null || true
  [ -z "$xvfb_pid" ] || { kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; } || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- the settings app's output:"; cat "$work/app.log" 2>/dev/null || true
  exit 1
}

chmod 755 "$work"
mkdir "$work/home"
cat >"$work/home/.xscreensaver" <<CONFIG
mode:		one
selected:	0
lock:		False
splash:		False
programs:	lavalamp-saver -root
CONFIG
chown -R "$user_id:$group_id" "$work/home"
start_virtual_display 1280x1024 "$work/xvfb.log" || fail "Xvfb did not start"
setpriv --reuid="$user_id" --regid="$group_id" --clear-groups \
  env -i HOME="$work/home" DISPLAY="$DISPLAY" PATH="$hacks:/usr/bin:/bin" \
  xscreensaver-settings >"$work/app.log" 2>&1 &
app_pid=$!

app_alive() {
  kill -0 "$app_pid" 2>/dev/null && return 0
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  fail "the settings app ended, status $status"
}
# The preview: the hack started by the settings app, on a window of its own (a zombie left out).
live_preview() {
  local pid state
  for pid in $(pgrep -u "$user_id" -x lavalamp-saver); do
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) || continue
    [ "$state" = Z ] && continue
    tr '\0' ' ' <"/proc/$pid/cmdline"
    return 0
  done
  return 1
}
preview=""
for _ in $(seq 200); do
  app_alive
  preview=$(live_preview) && break
  sleep 0.05
done
[ -n "$preview" ] || fail "the settings app previews no lavalamp-saver"
echo "preview: $preview"
[[ $preview == *"--root"* && $preview == *"--window-id 0x"* ]] || fail "the preview is not given --root --window-id"
for _ in $(seq 40); do app_alive; sleep 0.05; done
echo "PASS"
