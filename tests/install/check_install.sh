#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs from
# it: the program answers --help and --version and optimises a PNG file; the
# menu entry is valid; the icon exists at every theme size; the manual page
# renders without a warning. The command line loads no Qt library, and the
# window comes from the library installed with the program.
# Usage: check_install.sh BUILD_DIR VERSION SAMPLE_PNG
set -euo pipefail
build_dir=$1 version=$2 sample=$3
# The sizes desktops ask the hicolor theme for, from menus to launchers.
sizes="16 22 24 32 48 64 128 256"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

program=$prefix/bin/tavlo
[ -x "$program" ] || { echo "FAIL: $program is missing" >&2; exit 1; }

have=$("$program" --version) || fail "--version exited with $?"
[ "$have" = "Tavlo $version" ] || fail "--version: have '$have', want 'Tavlo $version'"
usage='Tavlo Image [/o] (/o - automatic optimization, save and exit, only for PNG)'
have=$("$program" --help) || fail "--help exited with $?"
[ "${have%%$'\n'*}" = "$usage" ] || fail "--help: have '$have', want '$usage' first"
case "$have" in *"tavlo --optimize"*) ;; *) fail "--help does not name tavlo --optimize" ;; esac

readelf -d "$program" | grep -q 'NEEDED.*libQt' && fail "$program links Qt"
LD_DEBUG=files "$program" --version 2>&1 >/dev/null | grep -q 'file=.*libQt' &&
  fail "--version loads Qt"
# A platform that does not exist, which Qt refuses after the program has
# loaded its window library: from the prefix, not from the build tree.
loaded=$( (ulimit -c 0; QT_QPA_PLATFORM=tavlo-no-such-platform LD_DEBUG=files "$program" \
  </dev/null 2>&1 >/dev/null) || true)
grep -q "file=$prefix/.*/tavlo-window.so " <<<"$loaded" ||
  fail "the installed program does not load its window library from $prefix"

# The installed program, not the one in the build tree, rewrites a PNG file.
cp "$sample" "$prefix/sample.png"
"$program" "$prefix/sample.png" /o || fail "/o exited with $?"
[ "$(head -c 8 "$prefix/sample.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  fail "/o did not leave a PNG file"
cmp -s "$sample" "$prefix/sample.png" && fail "/o left the file unchanged"

entry=$prefix/share/applications/tavlo.desktop
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
  for line in 'Name=Tavlo' 'Exec=tavlo %F' 'Icon=tavlo' 'Type=Application'; do
    grep -qxF "$line" "$entry" || fail "$entry lacks '$line'"
  done
  for type in image/png image/gif image/bmp; do
    grep -q "^MimeType=.*$type;" "$entry" || fail "$entry does not offer $type"
  done
  grep -q '^Categories=\(.*;\)\?Graphics;' "$entry" || fail "$entry is not in Graphics"
else
  fail "$entry is missing"
fi

# The file managers' "Make smaller with Tavlo".
service_menu=$prefix/share/kio/servicemenus/tavlo.desktop
[ -f "$service_menu" ] || fail "$service_menu is missing"
nautilus_script="$prefix/share/tavlo/nautilus-scripts/Make smaller with Tavlo"
[ -x "$nautilus_script" ] || fail "$nautilus_script is missing or not executable"

for size in $sizes; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tavlo.png
  if [ ! -f "$icon" ]; then
    fail "$icon is missing"
    continue
  fi
  # PNG signature, IHDR length and name, then width and height, big-endian.
  read -r -a b <<<"$(od -An -v -tu1 -w24 -N24 "$icon")"
  width=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19]))
  height=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
  [ "$width x $height" = "$size x $size" ] || fail "$icon: have $width x $height, want $size x $size"
done

page=$prefix/share/man/man1/tavlo.1.gz
if [ -f "$page" ]; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man reports: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | cat)
  for want in 'tavlo [image] [/o]' 'AUTOMATIC MODE' 'EXIT STATUS' 'tavlo.ini' 'InitialDir' "Tavlo $version"; do
    grep -qF -- "$want" <<<"$text" || fail "the manual page does not say '$want'"
  done
else
  fail "$page is missing"
fi

[ "$failures" -eq 0 ] || exit 1
echo "install layout checked in $prefix"
