#!/usr/bin/env bash
# Takes the arguments of `tavlo --optimize` and runs optipng -o1 instead, so
# that the benchmark scripts can be tried on a machine without a Tavlo build
# that has the smallest-file mode: TAVLO=bench/peers/tavlo-standin.sh.
# Usage: tavlo-standin.sh --optimize [-e 1|2|3] [-z] [--strip POLICY] [-j N] [-q] [--out DIR] PATH...
set -euo pipefail
out_dir=
files=()
while [ $# -gt 0 ]; do
  case $1 in
    --help)
      sed -n 's/^# Usage: //p' "$0"
      exit 0
      ;;
    --optimize | -z | -q) ;;
    -e | -j | --strip) shift ;;
    --out)
      out_dir=$2
      shift
      ;;
    *) files+=("$1") ;;
  esac
  shift
done
for file in "${files[@]}"; do
  # optipng, like Tavlo, writes NAME.png beside a GIF or BMP input.
  if [ -n "$out_dir" ]; then
    optipng -quiet -o1 -dir "$out_dir" "$file"
  else
    optipng -quiet -o1 "$file"
  fi
done
