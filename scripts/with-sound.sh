#!/usr/bin/env bash
# Runs a command with a PulseAudio daemon of its own that has a null sink
# ("kqr_null") as its default output, so the real speech and door-bell paths
# can be heard by tests. The daemon is private to this run (its own runtime
# folder): test runs side by side on one machine do not hear each other, and
# nothing reaches a desktop's loudspeakers. A daemon that cannot be started
# fails the run (after the command, whose other results still count).
set -uo pipefail
unset PULSE_SERVER
export PULSE_RUNTIME_PATH
PULSE_RUNTIME_PATH=$(mktemp -d)
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PULSE_RUNTIME_PATH}"
started=""
ready=""
if pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit --system=false \
     -n --load="module-native-protocol-unix" --load="module-null-sink sink_name=kqr_null" \
     --log-target=stderr >/dev/null 2>&1; then
  started=yes
  # Generous: a loaded machine may take long to answer.
  for _ in $(seq 600); do pactl info >/dev/null 2>&1 && ready=yes && break; sleep 0.1; done
  [ -n "$ready" ] && pactl set-default-sink kqr_null >/dev/null 2>&1 || ready=""
fi
"$@"
rc=$?
if [ -n "$started" ]; then pulseaudio --kill >/dev/null 2>&1 || true; fi
rm -rf "$PULSE_RUNTIME_PATH"
# The sound checks skip without a server; the packages for it come with
# scripts/setup.sh --tests, so that is a failure of this run.
if [ -z "$ready" ]; then
  echo "with-sound: no PulseAudio daemon with the null sink could be started (pulseaudio, pulseaudio-utils); the sound checks did not run" >&2
  [ $rc -ne 0 ] || rc=1
fi
exit $rc
