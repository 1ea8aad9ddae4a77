#!/usr/bin/env bash
# The file managers' ways to Tavlo: the menu entry's action, Dolphin's service
# menu and the Nautilus script. Each file is valid, and the command each names
# hands tavlo every selected file as one argument of its own, whatever its
# name holds (spaces, quotes, a new line, a leading "-"); the real program
# takes those arguments without a usage error.
# Usage: check_file_managers.sh SOURCE_DIR TAVLO
set -euo pipefail
packaging=$1/packaging tavlo=$2
entry=$packaging/tavlo.desktop
service_menu=$packaging/file-managers/tavlo-dolphin.desktop
script="$packaging/file-managers/Make smaller with Tavlo"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
# A service menu is of KDE's own type "Service", of which the validator knows
# only that MimeType and Actions belong to applications; any other complaint
# counts.
complaints=$(desktop-file-validate "$service_menu" 2>&1 |
  grep -v 'but the type is "Service" while this key is only valid for type "Application"' || true)
[ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
for type in image/png image/gif image/bmp; do
  grep -q "^MimeType=.*$type;" "$entry" || fail "$entry does not offer $type"
  grep -q "^MimeType=.*$type;" "$service_menu" || fail "$service_menu does not offer $type"
done
# Folders get the service menu's action; opening one with Tavlo means nothing.
grep -q "^MimeType=.*inode/directory;" "$service_menu" || fail "$service_menu does not offer folders"
grep -q "^MimeType=.*inode/directory" "$entry" && fail "$entry offers to open folders"
# Opening a file (a double click) stays the main window's.
grep -qx "Exec=tavlo %F" "$entry" || fail "$entry does not open files with 'tavlo %F'"
[ -x "$script" ] || fail "$script is not executable"

# The Exec line of the action "Make smaller with Tavlo" in a desktop file,
# whose groups stand apart by empty lines.
action_exec() {
  awk -v RS= '/^\[Desktop Action / && /(^|\n)Name=Make smaller with Tavlo(\n|$)/' "$1" |
    sed -n 's/^Exec=//p'
}

# A stand-in for tavlo that writes down its arguments, each ended by NUL.
mkdir "$work/bin" "$work/pictures"
cat >"$work/bin/tavlo" <<'STUB'
#!/bin/sh
printf '%s\0' "$@" >"$TAVLO_ARGUMENTS"
STUB
chmod +x "$work/bin/tavlo"
names=(plain.png "with space.png" "-dash.png" "it's \"quoted\".png" $'new\nline.png' '$HOME;*.png')
for name in "${names[@]}"; do : >"$work/pictures/$name"; done
export TAVLO_ARGUMENTS=$work/arguments

# Have the stand-in's arguments, NUL-ended, equal the words given?
same_arguments() {
  local want
  want=$(printf '%s\0' "$@" | od -An -c)
  [ "$(od -An -c <"$TAVLO_ARGUMENTS")" = "$want" ]
}

# A file manager puts each selected file in place of %F as an argument of its
# own; the rest of the line is split at spaces (these lines quote nothing).
for file in "$entry" "$service_menu"; do
  command_line=$(action_exec "$file")
  [ "$command_line" = "tavlo --many-files -- %F" ] ||
    fail "$file: the action runs '$command_line', want 'tavlo --many-files -- %F'"
  read -r -a words <<<"$command_line"
  expanded=()
  for word in "${words[@]}"; do
    if [ "$word" = %F ]; then expanded+=("${names[@]/#/$work/pictures/}"); else expanded+=("$word"); fi
  done
  rm -f "$TAVLO_ARGUMENTS"
  PATH=$work/bin:$PATH "${expanded[@]}"
  same_arguments --many-files -- "${names[@]/#/$work/pictures/}" || fail "$file: tavlo got other arguments"
done

# Nautilus runs a script in the folder shown, with the selected names.
rm -f "$TAVLO_ARGUMENTS"
(cd "$work/pictures" && PATH=$work/bin:$PATH "$script" "${names[@]}")
same_arguments --many-files -- "${names[@]}" || fail "the Nautilus script gave tavlo other arguments"

# The real program takes the same arguments as words it understands: without
# a display it says so (status 1), never the usage line (status 2).
status=0
(cd "$work/pictures" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  "$tavlo" --many-files -- "${names[@]}" >"$work/out" 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "tavlo --many-files -- NAMES: status $status: $(cat "$work/out")"
grep -q 'Run with --help' "$work/out" && fail "tavlo --many-files -- NAMES: $(cat "$work/out")"

# A selection holding a file named like the automatic mode's switch rewrites
# nothing: after "--" every word names a file.
mkdir "$work/switch"
cp "$1/tests/data/pngsuite-published/ct1n0g04.png" "$work/switch/holiday.png"
: >"$work/switch/-o"
cp "$work/switch/holiday.png" "$work/original.png"
(cd "$work/switch" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
  PATH="$(dirname "$tavlo"):$PATH" "$script" holiday.png -o >"$work/out" 2>&1) || true
cmp -s "$work/switch/holiday.png" "$work/original.png" ||
  fail "the Nautilus script on holiday.png and -o rewrote holiday.png: $(cat "$work/out")"

[ "$failures" -eq 0 ] || exit 1
echo "file manager entries checked"
