#!/usr/bin/env bash
# Animated GIFs as people meet them (spinners, throbbers, emoticons from web
# applications packaged by Debian) made into animated PNG files: the size of
# each GIF, of `gifsicle -O3`'s GIF, and of Tavlo's APNG at `-e 2` and at
# `-e 3 -z`, one line a file and the count of files where Tavlo's APNG is
# smaller than the GIF and no larger than gifsicle's.
# Usage: bench/animated_gifs.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}
"$root/scripts/install-deps.sh" gifsicle imagemagick >&2
"$root/scripts/build.sh" "$build_dir" >/dev/null
program=$build_dir/app/tavlo

packages=(mediawiki wordpress dokuwiki phpmyadmin nagios4-cgi libreoffice-common)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && apt-get download "${packages[@]}" >/dev/null 2>&1)
for package in "$work"/*.deb; do dpkg -x "$package" "$work/files"; done

# Every animated GIF once, however many packages or folders hold it.
mkdir -p "$work/gifs"
while IFS= read -r -d '' gif; do
  [ "$(identify "$gif" 2>/dev/null | wc -l)" -gt 1 ] || continue
  name=$(md5sum <"$gif" | cut -c1-6)-$(basename "$gif")
  ls "$work/gifs"/"$(md5sum <"$gif" | cut -c1-6)"-* >/dev/null 2>&1 || cp "$gif" "$work/gifs/$name"
done < <(find "$work/files" -name '*.gif' -print0 | sort -z)

# Tavlo writes no PNG file that would be larger than its GIF: "-".
size() { if [ -f "$1" ]; then stat -c %s "$1"; else echo -; fi; }
echo "machine: nproc $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
printf '%-40s %8s %8s %8s %8s\n' file GIF gifsicle "-e 2" "-e 3 -z"
smaller=0 noLarger=0 count=0
for gif in "$work/gifs"/*.gif; do
  base=$(basename "$gif" .gif)
  gifsicle -O3 "$gif" -o "$work/$base.O3.gif"
  for effort in 2 3z; do
    mkdir -p "$work/e$effort"
    flags=(-e "${effort%z}")
    [ "$effort" = 3z ] && flags+=(-z)
    "$program" --optimize -q "${flags[@]}" -o "$work/e$effort" "$gif" >/dev/null 2>&1 || true
  done
  original=$(size "$gif") optimized=$(size "$work/$base.O3.gif")
  e2=$(size "$work/e2/$base.png") e3=$(size "$work/e3z/$base.png")
  printf '%-40s %8s %8s %8s %8s\n' "$base" "$original" "$optimized" "$e2" "$e3"
  count=$((count + 1))
  best=$e3
  [ "$best" = - ] && best=$e2
  [ "$best" != - ] && [ "$best" -lt "$original" ] && smaller=$((smaller + 1))
  [ "$best" != - ] && [ "$best" -le "$optimized" ] && noLarger=$((noLarger + 1))
done
echo "$count GIFs: Tavlo's APNG smaller than the GIF on $smaller, no larger than gifsicle -O3 on $noLarger"
