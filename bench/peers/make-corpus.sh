#!/usr/bin/env bash
# Builds the benchmark corpus from real pictures that Debian packages ship:
# each package is fetched with apt-get download and unpacked into a temporary
# folder (nothing is installed), and ImageMagick turns the pictures into the
# kinds a PNG optimiser meets. Photographs are cut down to 1 to 1.5 MP so that
# the slowest peer (zopflipng) keeps the whole run short. Most pictures of the
# web and of a desktop are small: more than half of the corpus is files under
# 10 KB as their packages ship them (icons, sprites, user-interface art,
# flags, diagrams), copied unchanged.
# Usage: bench/peers/make-corpus.sh OUTDIR
set -euo pipefail
if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out=$1
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The real ImageMagick, even where a stand-in comes first on the path.
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert

# Package and the path of each picture taken from it.
wallpapers="lomiri-wallpapers-20.04"
kleiber=usr/share/backgrounds/Kleiber_by_Lukas_Baubkus.jpg
sea=usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg
fossa=usr/share/backgrounds/Fossa_by_Jasper_Roks.jpg
matplotlib="python-matplotlib-data"
hopper=usr/share/matplotlib/mpl-data/sample_data/grace_hopper.jpg
chess="gnome-chess"
chess_window=usr/share/help/C/gnome-chess/figures/gnome-chess-40.png
magick_doc="imagemagick-6-doc"
magick_images=usr/share/doc/imagemagick-6-common/html/images
wizard=$magick_images/wizard.png
magick_logo=$magick_images/logo.png
diagram=usr/share/doc/imagemagick-6-common/html/www/Magick++/Image.png
smile=$magick_images/smile.gif
tango="tango-icon-theme"
icon16=usr/share/icons/Tango/16x16/apps/help-browser.png
icon32=usr/share/icons/Tango/32x32/apps/help-browser.png
mypaint="mypaint-data-extras"
paper=usr/share/mypaint/backgrounds/mrmamurk/mamurk_a_1.png
flags="famfamfam-flag-png"
plymouth="plymouth-themes"
pidgin="pidgin-data"
breakout="lbreakout2-data"
graphviz="graphviz-doc"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
for package in "$wallpapers" "$matplotlib" "$chess" "$magick_doc" "$tango" "$mypaint" \
  "$flags" "$plymouth" "$pidgin" "$breakout" "$graphviz"; do
  (cd "$unpacked" && apt-get download -q -o APT::Sandbox::User=root "$package" >/dev/null)
  dpkg-deb -x "$unpacked/${package}"_*.deb "$unpacked/$package"
  echo "fetched $(cd "$unpacked" && ls "${package}"_*.deb)"
done

# picture NAME PACKAGE PATH [CONVERT-OPTIONS...] [FORMAT:]: converts one file
# of an unpacked package into the corpus; a last argument ending in ":" is
# ImageMagick's output format prefix.
picture() {
  local name=$1 source="$unpacked/$2/$3"
  shift 3
  local format=
  if [ $# -gt 0 ] && [[ ${!#} == *: ]]; then
    format=${!#}
    set -- "${@:1:$#-1}"
  fi
  "$convert" "$source" "$@" "$format$out/$name"
}

# Photographs: a bird on a tree, the night sky over the sea, a portrait.
picture photo-1.png "$wallpapers" "$kleiber" -resize 1600x -gravity center -crop 1600x900+0+0 +repage PNG24:
picture photo-2.png "$wallpapers" "$sea" -resize 1100x1100 PNG24:
picture photo-3.png "$matplotlib" "$hopper" PNG24:
# A window screenshot with its drop shadow, kept as the package ships it.
cp "$unpacked/$chess/$chess_window" "$out/screenshot.png"
picture grey.png "$wallpapers" "$kleiber" -resize 1200x -gravity center -crop 1200x900+0+0 +repage \
  -colorspace Gray -depth 8 -define png:color-type=0
# Artwork with soft alpha edges.
picture rgba-art.png "$magick_doc" "$wizard" -depth 8 PNG32:
cp "$unpacked/$magick_doc/$diagram" "$out/palette.png"
cp "$unpacked/$tango/$icon16" "$out/icon-small.png"
cp "$unpacked/$tango/$icon32" "$out/icon-32.png"
# Truecolour files whose pixels would fit a palette: a paper texture of a few
# dozen colours, and a logo with alpha reduced to 256 colour and alpha pairs.
picture rgb-fits-palette.png "$mypaint" "$paper" -depth 8 PNG24:
picture rgba-fits-palette.png "$magick_doc" "$magick_logo" -resize 800x -colors 256 -depth 8 PNG32:
# Resampling at 16 bits fills the low bytes with real values.
picture deep16.png "$wallpapers" "$sea" -depth 16 -resize 800x800 -define png:bit-depth=16 PNG48:
picture interlaced.png "$wallpapers" "$fossa" -resize 1024x -interlace PNG PNG24:
cp "$unpacked/$magick_doc/$smile" "$out/anim-or-logo.gif"
# A BMP as an older screenshot tool would write it: 24 bits, no alpha.
picture screenshot.bmp "$chess" "$chess_window" -background white -alpha remove -alpha off BMP3:

# A small photograph and a small screenshot, as a web page would show them.
picture photo-thumb.png "$matplotlib" "$hopper" -resize 96x PNG24:
picture screenshot-crop.png "$chess" "$chess_window" -crop 200x150+40+40 +repage
# copy PREFIX PACKAGE FOLDER FILE...: files shipped as they are, named
# PREFIX-FILE (the folder's slashes become dashes in the name when a file
# lies below it).
copy() {
  local prefix=$1 package=$2 folder=$3
  shift 3
  for file in "$@"; do
    cp "$unpacked/$package/$folder/$file" "$out/$prefix-${file//\//-}"
  done
}
copy flag "$flags" usr/share/flags/countries/16x11 de.png fr.png gb.png us.png jp.png br.png ch.png se.png
copy boot "$plymouth" usr/share/plymouth/themes script/progress_bar.png fade-in/bullet.png \
  solar/entry.png glow/progress-09.png glow/box.png spinfinity/capslock.png glow/lock.png \
  spinner/entry.png fade-in/lock.png spinner/animation-0010.png spinner/throbber-0013.png
copy chat "$pidgin" usr/share/pixmaps/pidgin emotes/default/alien.png emotes/default/airplane.png \
  emotes/small/angel.png dialogs/64/warning.png dialogs/64/info.png protocols/48/irc.png \
  protocols/48/jabber.png protocols/16/irc.png status/11/available.png toolbar/16/audio-call.png \
  emblems/16/birthday.png animations/16/connect2.png
copy sprite "$breakout" usr/share/games/lbreakout2 gui_theme/button_frame_clicked.png gfx/fr_ruc.png \
  gfx/Moiree/fr_mp_left.png gfx/AbsoluteB/shot.png gfx/Moiree/back3.png gfx/win_icon.png \
  gfx/AbsoluteB/life.png gfx/ball.png gfx/AbsoluteB/paddle.png gfx/f_yellow.png gfx/Oz/fr_left.png \
  gfx/Oz/back1.png
copy diagram "$graphviz" usr/share/doc/graphviz/html/info g_lin270.png n_rounded.png g_rad45.png \
  e_bold.png c_rounded.png spline_spline.png
copy tango "$tango" usr/share/icons/Tango 16x16/actions/go-next.png 22x22/actions/go-next.png \
  16x16/places/folder.png 32x32/status/dialog-warning.png

for file in "$out"/*; do
  identify -format '%f %wx%h %[channels] %z-bit interlace:%[interlace] %b\n' "${file}[0]"
done | column -t
