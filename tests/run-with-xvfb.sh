#!/bin/sh
# Runs a program under its own Xvfb server on a free display number.
# Usage: tests/run-with-xvfb.sh program [arguments...]
# The server gets one 1024x768 screen of depth 24; DISPLAY is set for the program; the server is
# stopped when the program ends. The program's exit status is the script's.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 program [arguments...]" >&2
  exit 2
fi
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "$0: Xvfb is not installed (apt-get install xvfb)" >&2
  exit 2
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/lyth-xvfb.XXXXXX")
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# -displayfd: the server picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/log" 2>&1 &
xvfb_pid=$!
tries=0
while [ ! -s "$dir/display" ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "$0: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 2
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ]; then
    echo "$0: Xvfb gave no display number within 20 seconds" >&2
    exit 2
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY

status=0
"$@" || status=$?
exit "$status"
