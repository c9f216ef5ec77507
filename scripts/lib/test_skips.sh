# The tests ctest skipped, each with its reason; sourced, not run.
#
#   report_skips CTEST_OUTPUT CTEST_LOG
#
# CTEST_OUTPUT is what ctest printed, CTEST_LOG its LastTest.log (every test's output). Prints one
# line per skipped test, "skipped: NAME: REASON". With LAVALAMP_NO_SKIPS set (continuous
# integration sets it), a skip is a failure — the machine lacks something the tests need and was
# to have been given — unless its reason is one the machine cannot help (no root for a mount, a
# processor without the unit tested): those are printed as such. Returns 1 when a skip fails.

# Reasons for a skip that installing packages cannot remove.
skip_reasons_of_the_machine=(
  'cannot mount a tmpfs'
  'only root '
  'root may write any file'
  'on x86 only'
  'mknod: '
)

# The reason a test gave for its skip: GoogleTest's line after "Skipped", else the output's last
# line that is not GoogleTest's own.
skip_reason() {
  awk -v test_name="$1" '
    $0 ~ /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name) }
    name == test_name && /^Output:$/ { reading = 1; getline; next }
    reading && /^<end of output>$/ { reading = 0; name = ""; next }
    reading && after_skipped { reason = $0; after_skipped = 0; told = 1; next }
    reading && /: Skipped$/ { after_skipped = 1; next }
    reading && !told && $0 != "" && !/^(\[|Running main|Note: )/ { reason = $0 }
    END { print (reason == "" ? "(no reason given)" : reason) }' "$2"
}

report_skips() {
  local output=$1 log=$2 name reason allowed pattern status=0
  while IFS= read -r name; do
    reason=$(skip_reason "$name" "$log")
    allowed=""
    for pattern in "${skip_reasons_of_the_machine[@]}"; do
      [[ $reason == *"$pattern"* ]] && allowed=1
    done
    if [ -z "${LAVALAMP_NO_SKIPS:-}" ]; then
      echo "skipped: $name: $reason"
    elif [ -n "$allowed" ]; then
      echo "skipped (this machine cannot): $name: $reason"
    else
      echo "FAILED, skipped where every test must run: $name: $reason"
      status=1
    fi
  done < <(sed -n 's/^\t *[0-9]* - \(.*\) (Skipped)$/\1/p' "$output")
  return "$status"
}
