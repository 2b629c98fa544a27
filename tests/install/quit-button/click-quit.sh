#!/usr/bin/env bash
# Usage (on an X display, e.g. under tests/run-with-xvfb.sh): click-quit.sh PROGRAM [RUNS]
# Starts PROGRAM (quit_button) RUNS times (1 by default); each time waits for its window, clicks
# its button through XTest (xdotool) and requires the program to end by itself with status 0.
# The program's standard error comes through (a crash's report); its output does not.
set -euo pipefail
program=$1
runs=${2:-1}
for ((run = 1; run <= runs; run++)); do
  "$program" >/dev/null &
  pid=$!
  window=
  for ((i = 0; i < 300; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    window=$(xdotool search --onlyvisible --name '^quit_button$' 2>/dev/null | head -n 1 || true)
    [[ -z "$window" ]] || break
    sleep 0.1
  done
  if [[ -z "$window" ]]; then
    kill "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    echo "click-quit: run $run: no window of $program appeared (status $status)" >&2
    exit 1
  fi
  # The button's centre: it stands at (16, 164) with its default picture's size, 56 x 27.
  xdotool mousemove --window "$window" 44 177 click 1
  status=0
  for ((i = 0; i < 300; i++)); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" || true
    echo "click-quit: run $run: $program did not end within 30 s of the click" >&2
    exit 1
  fi
  wait "$pid" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "click-quit: run $run: $program ended with status $status" >&2
    exit 1
  fi
done
echo "click-quit: $program ended with status 0 after the click, $runs of $runs runs"
