#!/usr/bin/env bash
# Starts the editor under Wine. With no X display, the editor runs on a
# virtual one for a few seconds and a screenshot is left in build/run.png.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=$1; shift
if [ -n "${DISPLAY:-}" ]; then
  exec "$here/wine-run.sh" "$exe" "$@"
fi
"$here/with-display.sh" bash -c '
  "$0/wine-run.sh" "$1" "${@:2}" &
  pid=$!
  for _ in $(seq 1 120); do
    xdotool search --name "Ikonel Easelry" >/dev/null 2>&1 && break
    sleep 0.5
  done
  sleep 2
  /usr/bin/import -window root "$0/../build/run.png"
  echo "run: no display here; the editor ran on a virtual display: see build/run.png"
  kill $pid 2>/dev/null || true
' "$here" "$exe" "$@"
