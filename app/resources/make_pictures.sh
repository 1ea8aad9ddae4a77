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

# MAINICON: 32 x 32, the logo's frames on a rounded blue square.
convert -size 32x32 xc:none \
  -fill 'rgb(48,144,224)' -draw 'roundrectangle 0,0 31,31 6,6' \
  -fill none -stroke white -strokewidth 2 \
  -draw 'rectangle 5,5 26,26' -draw 'rectangle 10,10 21,21' \
  -fill white -stroke none -draw 'rectangle 14,14 17,17' \
  -strip PNG32:main_icon.png

# MAINICON256: the same icon drawn for 256 x 256, where the small one grown
# would show its pixels: round corners and frames on whole pixels of this size.
convert -size 256x256 xc:none \
  -fill 'rgb(48,144,224)' -draw 'roundrectangle 0,0 255,255 48,48' \
  -fill none -stroke white -strokewidth 16 \
  -draw 'rectangle 43.5,43.5 211.5,211.5' -draw 'rectangle 83.5,83.5 171.5,171.5' \
  -fill white -stroke none -draw 'rectangle 112,112 143,143' \
  -strip PNG32:main_icon_256.png

# IMGBACK: 64 x 64, 2-bit palette in four light greys, a fine irregular grain.
python3 make_tile.py img_back.png
