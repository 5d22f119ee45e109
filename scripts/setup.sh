#!/usr/bin/env bash
# Installs the Debian packages that `make run` and `make test` need.
# Does nothing when they are all present; uses sudo only when not root.
set -euo pipefail

packages=(
  # native build and tests
  g++ make cmake ninja-build pkg-config zlib1g-dev googletest libgtest-dev libbenchmark-dev
  # benchmarks only: the libraries the program's own code is compared with
  libimagequant-dev libpng-dev libgif-dev libmagickcore-6.q16-dev libpython3-dev
  # fuzzing and sanitizers
  clang libclang-rt-14-dev
  # the Windows program
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  # running it: Wine on a virtual X display
  wine wine64 fonts-wine xvfb xauth xdotool x11-utils
  # independent readers used by the tests, and an X drag source (python3-xlib) for dropped files
  imagemagick python3 python3-pil python3-xlib icoutils pngcheck gifsicle optipng libjpeg-turbo-progs
  fp-utils  # chmcmd and chmls: compile the help file kelvane.chm and check it
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
