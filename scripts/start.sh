#!/usr/bin/env bash
# Starts the announcer Vocamo and the desk Quendel from a program folder and
# waits for both. Ends with status 0 when both ended normally, else with the
# status of the first that failed. Ctrl+C, a logout or a kill ends both.
set -uo pipefail
folder="${1:?usage: start.sh PROGRAM_FOLDER}"
cd "$folder" || exit 1

# Set before anything starts: a signal between the two starts must not leave
# the first program running on its own. Background programs of a script
# ignore Ctrl+C, so every job started is ended here.
stop_all() {
  trap '' INT TERM HUP
  local jobs
  jobs=$(jobs -p)
  if [ -n "$jobs" ]; then
    # shellcheck disable=SC2086
    kill $jobs 2>/dev/null
    wait
  fi
  exit 130
}
trap stop_all INT TERM HUP

./Vocamo &
announcer=$!
./Quendel &
desk=$!

status=0
report() { # name, status
  if [ "$2" -ne 0 ]; then
    echo "start: $1 ended with status $2" >&2
    [ "$status" -eq 0 ] && status=$2
  fi
}

wait "$desk"
report "the desk Quendel" $?
if kill -0 "$announcer" 2>/dev/null; then
  echo "start: the desk has ended; the announcer Vocamo keeps speaking until it is closed (its button \"退出系统\", or \"退出\" in its notification-area menu)."
fi
wait "$announcer"
report "the announcer Vocamo" $?
exit "$status"
