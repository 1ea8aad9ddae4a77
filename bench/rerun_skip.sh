#!/usr/bin/env bash
# A second run over files the first one optimised: `tavlo --optimize` over
# 1,000 small PNG files, then again over the same files, which it passes over
# after one status and one attribute read each. The aim: the second run takes
# under 2 % of the first's wall time. Prints both runs' wall and processor
# times, their ratios and the machine.
# The files: "drawn" (the default), 128 x 128 RGB pictures drawn here (a
# gradient with noise, 10 kinds) and stored the way a quick encoder leaves
# them (zlib level 1, filter None), some 47 kB each; "pngsuite", copies of
# our own conformance pictures (the damaged ones left out), mostly 32 x 32
# and a few hundred bytes, where the first run has least to do.
# Usage: bench/rerun_skip.sh [BUILD_DIR] [COUNT] [drawn|pngsuite]
#   (TAVLO=PROGRAM times that program instead of building one)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
count=${2:-1000}
corpus=${3:-drawn}

program=${TAVLO:-}
if [ -z "$program" ]; then
  "$root/scripts/install-deps.sh"
  "$root/scripts/build.sh" "$build_dir" >/dev/null
  program=$build_dir/app/tavlo
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/kinds" "$work/files"
if [ "$corpus" = pngsuite ]; then
  find "$root/tests/data/pngsuite" -name '[^x]*.png' -exec cp -t "$work/kinds" {} +
else
  python3 - "$work/kinds" <<'PYTHON'
import random, struct, sys, zlib

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

size = 128
for kind in range(10):
    noise = random.Random(kind)
    rows = b"".join(
        b"\0" + bytes(min(255, c + noise.randrange(24))
                      for x in range(size) for c in (x * 2, y * 2, (x + y + 40 * kind) % 256))
        for y in range(size))
    with open(f"{sys.argv[1]}/kind-{kind}.png", "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))
PYTHON
fi
mapfile -t pictures < <(find "$work/kinds" -name '*.png' | sort)
for ((i = 0; i < count; i++)); do
  cp "${pictures[i % ${#pictures[@]}]}" "$work/files/picture-$i.png"
done

# "WALL PROCESSOR": seconds of one run.
run() {
  local TIMEFORMAT='%R %U %S'
  # A picture Tavlo cannot keep whole fails the same way in both runs.
  { time "$program" --optimize --quiet "$work/files" >/dev/null 2>&1; } 2>&1 |
    awk '{ printf "%.3f %.3f", $1, $2 + $3 }'
}

before=$(du -sb "$work/files" | cut -f1)
read -r first_wall first_cpu <<<"$(run)"
read -r second_wall second_cpu <<<"$(run)"
printf 'files: %d (%s), %s bytes before, %s after\n' "$count" "$corpus" "$before" \
  "$(du -sb "$work/files" | cut -f1)"
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", 100 * b / a }'; }
printf 'first run:  %s s wall, %s s processor\n' "$first_wall" "$first_cpu"
printf 'second run: %s s wall, %s s processor\n' "$second_wall" "$second_cpu"
printf 'ratio: %s %% of the wall time, %s %% of the processor time\n' \
  "$(percent "$first_wall" "$second_wall")" "$(percent "$first_cpu" "$second_cpu")"
printf 'machine: nproc %s, %s, load %s\n' "$(nproc)" \
  "$(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)" "$(cut -d' ' -f1-3 /proc/loadavg)"
