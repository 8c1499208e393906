#!/usr/bin/env bash
# Runs a Qt Test suite for ctest.
#   run_suite.sh SUITE --except FUNCTION...
#     every test function but the ones named (ctest runs those on their own);
#     naming a function the suite lacks is an error, so that a rename cannot
#     leave it run twice.
#   run_suite.sh SUITE --skippable [FUNCTION...]
#     the functions named (all when none); ends with status 77, which ctest
#     shows as skipped, when every check skipped and none passed or failed.
set -uo pipefail
suite="$1"
mode="${2:-}"
shift 2 || { echo "usage: run_suite.sh SUITE --except|--skippable [FUNCTION...]" >&2; exit 2; }

case "$mode" in
  --except)
    mapfile -t all < <("$suite" -functions 2>/dev/null | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)()$/\1/p')
    for excluded in "$@"; do
      printf '%s\n' "${all[@]}" | grep -qxF -- "$excluded" ||
        { echo "run_suite: $suite has no test function $excluded" >&2; exit 1; }
    done
    mapfile -t rest < <(printf '%s\n' "${all[@]}" | grep -vxF -f <(printf '%s\n' "$@"))
    [ ${#rest[@]} -gt 0 ] || { echo "run_suite: no test function of $suite is left to run" >&2; exit 1; }
    exec "$suite" "${rest[@]}"
    ;;
  --skippable)
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    "$suite" "$@" 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    # Qt Test counts its set-up and tidy-up functions as passed checks.
    if [ "$status" -eq 0 ] && grep -q '^SKIP   : ' "$log" &&
       ! grep '^PASS   : ' "$log" | grep -qvE '::(initTestCase|cleanupTestCase)\(\)'; then
      exit 77
    fi
    exit "$status"
    ;;
  *) echo "usage: run_suite.sh SUITE --except|--skippable [FUNCTION...]" >&2; exit 2 ;;
esac
