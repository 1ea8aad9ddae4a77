#!/usr/bin/env bash
# Makes the program's built-in pictures. They are committed, so this runs only
# when a picture is redrawn. Needs ImageMagick and python3.
set -euo pipefail
cd "$(dirname "$0")"

# LOGO: 141 x 35, 8-bit palette, on the colour of the strip it sits in.
# Three shrinking frames (a picture getting smaller) and the program's name.
convert -size 141x35 'xc:rgb(48,144,224)' \
  -fill none -stroke white -strokewidth 2 \
  -draw 'rectangle 5,5 29,29' -draw 'rectangle 10,10 24,24' \
  -fill white -stroke none -draw 'rectangle 14,14 20,20' \
  -font DejaVu-Sans-Bold -pointsize 22 -fill 'rgb(24,64,112)' -annotate +42+27 'Tavlo' \
  -fill white -annotate +40+25 'Tavlo' \
  -define png:bit-depth=8 -define png:color-type=3 -strip PNG8:logo.png

# MAINICON and MAINICON256: the logo's frames on a rounded blue square, drawn
# at 32 x 32 and again for 256 x 256, where the small one grown would show its
# pixels. The coordinates are the small drawing's, scaled.
draw_icon() {
  local scale=$1 output=$2
  # The centre of a line through pixel c, and the ends of pixels c..d, at this scale.
  line() { awk -v c="$1" -v s="$scale" 'BEGIN { print c * s + (s - 1) / 2 }'; }
  side=$((32 * scale))
  convert -size "${side}x${side}" xc:none \
    -fill 'rgb(48,144,224)' -draw "roundrectangle 0,0 $((side - 1)),$((side - 1)) $((6 * scale)),$((6 * scale))" \
    -fill none -stroke white -strokewidth $((2 * scale)) \
    -draw "rectangle $(line 5),$(line 5) $(line 26),$(line 26)" \
    -draw "rectangle $(line 10),$(line 10) $(line 21),$(line 21)" \
    -fill white -stroke none \
    -draw "rectangle $((14 * scale)),$((14 * scale)) $((18 * scale - 1)),$((18 * scale - 1))" \
    -strip "PNG32:$output"
}
draw_icon 1 main_icon.png
draw_icon 8 main_icon_256.png

# IMGBACK: 64 x 64, 2-bit palette in four light greys, a fine irregular grain.
python3 make_tile.py img_back.png
