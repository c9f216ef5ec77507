# Waiting for an event in a script: a command polled until it succeeds, never a fixed time;
# sourced, not run.
#
#   wait_until SECONDS WHAT COMMAND [ARGUMENT...]
#
# Runs the command every 50 ms, its output dropped, until it succeeds. The bound only says when
# to give up (generous: for a machine whose every core is busy, and for the sanitizer builds):
# then the script ends through its own fail "timed out waiting for WHAT" when it has one, else
# with that line on standard error and status 1.
wait_until() {
  local seconds=$1 what=$2
  shift 2
  local tries=$((seconds * 20))
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    if [ "$tries" -le 0 ]; then
      if declare -F fail >/dev/null; then fail "timed out waiting for $what"; fi
      echo "timed out waiting for $what" >&2
      exit 1
    fi
    sleep 0.05
  done
}
