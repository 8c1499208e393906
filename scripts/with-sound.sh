#!/usr/bin/env bash
# Runs a command with a PulseAudio daemon of its own that has a null sink
# ("kqr_null") as its default output, so the real speech and door-bell paths
# can be heard by tests. The daemon is private to this run (its own runtime
# folder): test runs side by side on one machine do not hear each other, and
# nothing reaches a desktop's loudspeakers.
set -uo pipefail
unset PULSE_SERVER
export PULSE_RUNTIME_PATH
PULSE_RUNTIME_PATH=$(mktemp -d)
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PULSE_RUNTIME_PATH}"
started=""
if pulseaudio --daemonize=yes --exit-idle-time=-1 --disallow-exit --system=false \
     -n --load="module-native-protocol-unix" --load="module-null-sink sink_name=kqr_null" \
     --log-target=stderr >/dev/null 2>&1; then
  started=yes
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink kqr_null >/dev/null 2>&1 || true
else
  echo "with-sound: no PulseAudio daemon could be started; sound tests will be skipped" >&2
fi
"$@"
rc=$?
if [ -n "$started" ]; then pulseaudio --kill >/dev/null 2>&1 || true; fi
rm -rf "$PULSE_RUNTIME_PATH"
exit $rc
