#!/usr/bin/env bash
# Makes the Debian package with CPack into a scratch folder and checks its
# control fields and its file list, so a change to the install rules or to the
# dependencies shows up before anyone installs the package.
# Usage: check_package.sh BUILD_DIR VERSION
set -euo pipefail
build_dir=$1 version=$2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
shopt -s nullglob
packages=("$out"/tavlo_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "FAIL: want one tavlo_*.deb, have ${#packages[@]}" >&2; exit 1; }
deb=${packages[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tavlo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', want '$version'"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
depends=$(field Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 zlib1g; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -qw fonts-wine <<<"$(field Recommends)" || fail "Recommends lacks fonts-wine"

files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for want in ./usr/bin/tavlo ./usr/share/applications/tavlo.desktop \
  ./usr/share/icons/hicolor/48x48/apps/tavlo.png ./usr/share/man/man1/tavlo.1.gz \
  ./usr/share/kio/servicemenus/tavlo.desktop ./usr/share/doc/tavlo/copyright \
  ./usr/share/metainfo/com.example.tavlo.metainfo.xml; do
  grep -qxF "$want" <<<"$files" || fail "the package lacks $want"
done
grep -q '^\./usr/lib/.*tavlo/tavlo-window\.so$' <<<"$files" || fail "the package lacks the window library"
# A name with spaces spreads over several of the listing's columns.
dpkg-deb -c "$deb" | grep -q '^-rwxr-xr-x .* \./usr/share/tavlo/nautilus-scripts/Make smaller with Tavlo$' ||
  fail "the package lacks the Nautilus script, or it is not executable"

grep -q "many-files window" <<<"$(field Description)" ||
  fail "the description does not name the many-files window"
grep -q "tavlo --optimize" <<<"$(field Description)" || fail "the description does not name the command line"
dpkg-deb -x "$deb" "$out/root"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/com.example.tavlo.metainfo.xml" >"$out/appstream.log" 2>&1 ||
  fail "appstreamcli rejects the metainfo: $(cat "$out/appstream.log")"
grep -q "^License: Expat" "$out/root/usr/share/doc/tavlo/copyright" || fail "the copyright file names no licence"

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): Depends: $depends"
