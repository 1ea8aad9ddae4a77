#!/usr/bin/env bash
# What reading a picture and proving its new file cost beside the search:
# `--optimize -e 1` on a 2 MP still GIF and on a 2 MP interlaced PNG, and
# `/o` on a 1200 x 1200 16-bit noise picture, which the automatic mode must
# refuse as soon as it has read it. Each program given is timed on the same
# pictures (hyperfine, median of 5, whole processes), with `tavlo --version`
# for the start-up. Give two programs to compare a build before a change
# with one after it.
# Usage: bench/proof_cost.sh [PROGRAM...]   (default: this tree's build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" hyperfine python3
if [ $# -eq 0 ]; then
  "$root/scripts/build.sh" "$root/build" >/dev/null
  set -- "$root/build/app/tavlo"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_proof_pictures.py" "$work"

echo "machine: nproc $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for program in "$@"; do
  commands=(
    --command-name "start-up" "$program --version"
    --command-name "optimize -e 1 photo.gif" "$program --optimize -e 1 -n -q $work/photo.gif"
    --command-name "optimize -e 1 interlaced.png" "$program --optimize -e 1 -n -q $work/interlaced.png"
    --command-name "/o noise16.png (refused)" "$program $work/noise16.png /o"
  )
  hyperfine --shell=none --warmup 1 --runs 5 -i --export-json "$work/times.json" "${commands[@]}" \
    >/dev/null 2>&1
  python3 - "$program" "$work/times.json" <<'PYTHON'
import json, sys
print(sys.argv[1])
for result in json.load(open(sys.argv[2]))["results"]:
    print(f"  {result['command']:34} median {result['median'] * 1000:8.1f} ms")
PYTHON
done
