#!/usr/bin/env bash
# Peak memory of the smallest-files mode, `tavlo --optimize`, at efforts 1, 2
# and 3 and with two files at once (-j 2 on two copies), as a multiple of the
# picture it holds: on a 16384 x 16384 8-bit grey picture (256 MiB held, a
# few MB on disk) and on the largest photograph of the peers' corpus when
# one is given (bench/peers/make-corpus.sh makes it). The search holds the
# picture once, one format's rows and one filtering beside it; files start
# together only while their expected peaks fit in memory.
# Targets: efforts 1 and 2 within the picture x 2 + 64 MiB, effort 3 within
# x 3; two files at once within the larger single peak + 64 MiB.
# Usage: bench/peak_memory.sh [BUILD_DIR] [CORPUS_DIR or PICTURE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build-bench}
corpus=${2:-}

"$root/scripts/install-deps.sh" python3 time
"$root/scripts/build.sh" "$build_dir" >/dev/null
tavlo=$build_dir/app/tavlo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_big_grey.py" "$work/grey.png"

# The bytes of a PNG file's picture as held: its rows in its own format.
held_bytes() {
  python3 - "$1" <<'PYTHON'
import struct, sys
head = open(sys.argv[1], "rb").read(33)
width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
samples = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
print((width * samples * depth + 7) // 8 * height)
PYTHON
}

# Peak resident memory in KiB of tavlo --optimize with the arguments given.
peak_kib() {
  /usr/bin/time -f "%M" -o "$work/time" "$tavlo" --optimize --force -n -q "$@" >/dev/null 2>&1 || true
  cat "$work/time"
}

verdict() {  # peak_kib limit_kib
  if [ "$1" -le "$2" ]; then echo "met"; else echo "NOT met"; fi
}

measure() {  # name picture
  local name=$1 picture=$2
  local held_kib=$(($(held_bytes "$picture") / 1024))
  local room_kib=$((64 * 1024))
  echo "$name: $(python3 -c "import struct,sys; h=open(sys.argv[1],'rb').read(33); print('%d x %d' % struct.unpack('>II', h[16:24]))" "$picture"), held $((held_kib / 1024)) MiB, file $(stat -c %s "$picture") bytes"
  local single=0
  for effort in 1 2 3; do
    local peak
    peak=$(peak_kib -e "$effort" -j 1 "$picture")
    local limit=$((2 * held_kib + room_kib))
    [ "$effort" = 3 ] && limit=$((3 * held_kib))
    [ "$peak" -gt "$single" ] && [ "$effort" != 3 ] && single=$peak
    printf '  -e %s       %6d MiB = %5.2f x held  (target %d MiB: %s)\n' "$effort" $((peak / 1024)) \
      "$(echo "scale=2; $peak / $held_kib" | bc)" $((limit / 1024)) "$(verdict "$peak" "$limit")"
  done
  cp "$picture" "$work/copy-a.png"
  cp "$picture" "$work/copy-b.png"
  local both
  both=$(peak_kib -e 2 -j 2 "$work/copy-a.png" "$work/copy-b.png")
  local limit=$((single + room_kib))
  printf '  -e 2 -j 2  %6d MiB = %5.2f x held  (target %d MiB: %s)\n' $((both / 1024)) \
    "$(echo "scale=2; $both / $held_kib" | bc)" $((limit / 1024)) "$(verdict "$both" "$limit")"
}

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME")"
measure "grey" "$work/grey.png"
if [ -d "$corpus" ]; then
  corpus=$(ls -S "$corpus"/photo*.png 2>/dev/null | head -n 1 || true)
fi
if [ -n "$corpus" ] && [ -f "$corpus" ]; then
  measure "photograph $(basename "$corpus")" "$corpus"
else
  echo "photograph: no corpus given or found; skipped (bench/peers/make-corpus.sh makes one)"
fi
