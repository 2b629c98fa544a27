#!/bin/sh
# Runs a program with an accessibility bus of its own, as a desktop session has one: a private
# session bus (dbus-run-session), the AT-SPI bus launcher on it (at-spi2-core), and an Xvfb
# server (tests/run-with-xvfb.sh). The program's exit status is the script's.
# Usage: tests/atspi/run-with-atspi.sh program [arguments...]
set -eu
if [ -z "${LYTH_ATSPI_INNER:-}" ]; then
  for tool in dbus-run-session dbus-send /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$0: $tool is missing (apt-get install dbus-bin at-spi2-core)" >&2
      exit 2
    fi
  done
  LYTH_ATSPI_INNER=1 exec dbus-run-session -- "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher=$!
trap 'kill "$launcher" 2>/dev/null || true' EXIT
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$launcher" 2>/dev/null; then
    echo "$0: the AT-SPI bus launcher did not start" >&2
    exit 2
  fi
  sleep 0.05
done
"$here/../run-with-xvfb.sh" "$@"
