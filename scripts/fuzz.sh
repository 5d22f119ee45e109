#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build tree for the given number of seconds,
# seeded from fuzz/corpus/<target> when present.
set -euo pipefail
tree=$1; seconds=$2
here=$(cd "$(dirname "$0")/.." && pwd)
found=0
for t in "$tree"/fuzz_*; do
  [ -x "$t" ] || continue
  found=1
  name=$(basename "$t")
  work="$tree/corpus-$name"; mkdir -p "$work"
  seeds=()
  [ -d "$here/fuzz/corpus/$name" ] && seeds+=("$here/fuzz/corpus/$name")
  limits=()
  if [ "$name" = fuzz_icon_file ]; then
    # Inputs as large as a 256 x 256 32-bit image and long directories, and
    # seeds of that size.
    limits+=(-max_len=300000)
    generated="$tree/seeds-$name"; mkdir -p "$generated"
    [ -x "$tree/seedgen" ] && "$tree/seedgen" "$generated" && seeds+=("$generated")
  fi
  if [ "$name" = fuzz_link_block ]; then
    # Icon blocks of every depth, made by the editor's own block builder.
    limits+=(-max_len=70000)
    generated="$tree/seeds-$name"; mkdir -p "$generated"
    [ -x "$tree/seedgen" ] && "$tree/seedgen" --link "$generated" && seeds+=("$generated")
  fi
  echo "fuzz: $name for ${seconds}s"
  "$t" -max_total_time="$seconds" -print_final_stats=1 "${limits[@]}" "$work" "${seeds[@]}"
done
[ $found = 1 ] || echo "fuzz: no fuzz targets"
