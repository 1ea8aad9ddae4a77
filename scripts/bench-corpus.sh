#!/usr/bin/env bash
# Measures the filter search and the automatic mode over a corpus of large
# PNG images: the plain sixteen-encoding loop against the fast search, and
# `tavlo FILE /o` against its floor and against optipng -o1 and -o2.
# The corpus is made (and kept) in the build folder, never in git: pictures
# drawn with ImageMagick, plus large PNG files found on this machine.
# Usage: scripts/bench-corpus.sh [BUILD_DIR] [REPEATS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build-bench}
repeats=${2:-3}

# optipng is only a yardstick here, ImageMagick draws the corpus and
# /usr/bin/time measures peak memory.
"$root/scripts/install-deps.sh" optipng imagemagick time
"$root/scripts/build.sh" "$build_dir"

corpus="$build_dir/bench-corpus"
mkdir -p "$corpus"
# The real ImageMagick, even where a stand-in comes first on the path.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

# make_picture NAME CONVERT-ARGUMENTS... [FORMAT:] (a last argument ending in
# ":" is a format prefix for the output file).
make_picture() {
  local name=$1
  shift
  local format=
  if [[ ${!#} == *: ]]; then
    format=${!#}
    set -- "${@:1:$#-1}"
  fi
  [ -f "$corpus/$name" ] || "$convert" "$@" "$format$corpus/$name"
}

# A noisy photograph-like picture (4.3 MP) and the same at 16 bits per sample.
make_picture photo.png -seed 7 -size 2400x1800 plasma:fractal -depth 8
make_picture photo-16bit.png -seed 8 -size 1600x1200 plasma:fractal -depth 16
# A smooth gradient with a little noise.
make_picture gradient.png -size 3000x2000 gradient:navy-orange -seed 3 -attenuate 0.15 \
  +noise Gaussian -depth 8
# A screenshot-like picture: a title bar, two panels, lines of "text".
screen=(-size 2560x1600 xc:'#f0f0f0' -fill '#2b5797' -draw 'rectangle 0,0 2560,64'
  -fill white -draw 'rectangle 40,120 1240,1540' -draw 'rectangle 1300,120 2520,1540'
  -fill '#333333')
for y in $(seq 150 24 1500); do screen+=(-draw "rectangle 60,$y $((300 + (y * 37) % 900)),$((y + 10))"); done
screen+=(-fill '#1e7b34')
for y in $(seq 150 48 1500); do screen+=(-draw "rectangle 1320,$y $((1400 + (y * 53) % 1000)),$((y + 12))"); done
make_picture screenshot.png "${screen[@]}" -depth 8 PNG24:
# Artwork with alpha: soft shapes over a transparent background.
make_picture artwork-rgba.png -size 2000x2000 xc:none -fill '#ff660080' -draw 'circle 700,700 700,100' \
  -fill '#0066ffa0' -draw 'circle 1300,1200 1300,500' -fill '#33cc3370' -draw 'rectangle 200,1300 1800,1800' \
  -blur 0x12 -depth 8
# A palette picture: the photograph reduced to 256 colours with dithering.
make_picture palette.png -seed 11 -size 2000x1500 plasma:fractal -depth 8 -colors 256 PNG8:
# A grey picture.
make_picture grey.png -seed 5 -size 2048x2048 plasma:fractal -colorspace Gray -depth 8

# Large PNG files of this machine (documentation images, screenshots,
# artwork): the first of each folder, six at most.
if [ -z "$(find "$corpus" -name 'found-*' -print -quit)" ]; then
  find / -xdev \( -path /proc -o -path /sys -o -path "$root" -o -path /tmp \) -prune -o \
    -name '*.png' -size +200k -size -40M -print 2>/dev/null | sort |
    awk -F/ '{ folder = $0; sub("/[^/]*$", "", folder) } !seen[folder]++ && !taken[$NF]++' | head -n 6 |
    while read -r file; do cp "$file" "$corpus/found-$(basename "$file")"; done
fi

"$build_dir/bench/search_corpus_bench" --repeat "$repeats" --tavlo "$build_dir/app/tavlo" "$corpus"
