#!/usr/bin/env bash
# Runs a command on a private Xvfb display (24 bits per pixel), then stops the
# display and the Wine server of the project's prefix, so nothing is left behind.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${EASELRY_WINEPREFIX:-$here/../build/wineprefix}
export EASELRY_WINEPREFIX=$WINEPREFIX

for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { num=$n; break; }
done
Xvfb ":$num" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 50); do
  [ -e "/tmp/.X11-unix/X$num" ] && break
  sleep 0.1
done
export DISPLAY=":$num"

"$@"
rc=$?

WINEPREFIX=$WINEPREFIX wineserver -k >/dev/null 2>&1 || true
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc
