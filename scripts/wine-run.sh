#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix.
# The prefix is made once per build tree (first start takes a while) and is
# set up with a virtual desktop, so windows get frames, captions and menus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${EASELRY_WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
export WINEARCH=win64
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: no DISPLAY; run through scripts/with-display.sh" >&2
  exit 2
fi
mkdir -p "$(dirname "$WINEPREFIX")"
(
  flock 9
  if [ ! -f "$WINEPREFIX/.easelry-ready" ]; then
    wineboot -i >/dev/null 2>&1 || true
    # Wine's own fonts (Marlett draws the caption buttons) into the prefix.
    if [ -d /usr/share/wine/fonts ]; then
      cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    fi
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${EASELRY_DESKTOP_SIZE:-1280x1024}" /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.easelry-ready"
  fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
