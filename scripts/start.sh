#!/usr/bin/env bash
# Starts the announcer Vocamo and the desk Quendel from a program folder and
# waits for both. Ends with status 0 when both ended normally, else with the
# status of the first that failed. Ctrl+C ends both.
set -uo pipefail
folder="${1:?usage: start.sh PROGRAM_FOLDER}"
cd "$folder" || exit 1

./Vocamo &
announcer=$!
./Quendel &
desk=$!

# Background programs of a script ignore Ctrl+C; end them here.
stop_both() {
  kill "$announcer" "$desk" 2>/dev/null
  wait "$announcer" "$desk" 2>/dev/null
  exit 130
}
trap stop_both INT TERM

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
