#!/usr/bin/env bash
# The built program from the outside: its command-line modes start without
# loading any Qt library; a window start without a display says so in one
# line instead of aborting; the window library is loaded where the window
# or a message box is wanted, and on a display (a virtual one, where Xvfb is
# installed) they show; usage errors end with status 2.
# Usage: command_line_e2e.sh TAVLO_PROGRAM SAMPLE_PNG
set -euo pipefail
program=$1 sample=$2

work=$(mktemp -d)
started=()
trap 'kill "${started[@]}" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
# A run of Qt's abort must not leave a core file behind.
ulimit -c 0

no_display='Tavlo'\''s window needs a display (DISPLAY or WAYLAND_DISPLAY is not set or cannot be opened); for the command line see tavlo --help.'
usage='Tavlo Image [/o] (/o - automatic optimization, save and exit, only for PNG)'

# Runs the program without any display or chosen platform; sets status and
# err (standard error) and loaded (the libraries the loader opened).
run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${environment[@]}" LD_DEBUG=files \
    LD_DEBUG_OUTPUT="$work/loader" "$program" "$@" >"$work/out" 2>"$work/err" </dev/null ||
    status=$?
  err=$(cat "$work/err")
  loaded=$(cat "$work/loader".* 2>/dev/null | grep -o 'file=[^ ]*' | sort -u || true)
  rm -f "$work/loader".*
}
environment=()

readelf -d "$program" | grep -q 'NEEDED.*libQt' && fail "the program links Qt: $(readelf -d "$program" | grep NEEDED)"

cp "$sample" "$work/picture.png"
cp "$sample" "$work/damaged.png"
printf 'x' | dd of="$work/damaged.png" bs=1 seek=50 conv=notrunc status=none
# Each command-line mode, its failures among them, with the status it ends with.
while IFS='|' read -r want arguments; do
  read -r -a words <<<"$arguments"
  run "${words[@]/#@/$work/}"
  [ "$status" = "$want" ] || fail "tavlo $arguments: status $status, want $want: $err"
  grep -q 'libQt' <<<"$loaded" && fail "tavlo $arguments loaded Qt: $(grep libQt <<<"$loaded" | head -3)"
done <<'RUNS'
0|--version
0|--help
0|--optimize --help
1|--optimize -n @picture.png @missing.png
0|@picture.png /o
1|@missing.png /o
1|@damaged.png -o
2|--bogus
2|--optimize --effort 9 @picture.png
2|--optimize --strip 1 @picture.png
RUNS

# A picture whose name starts with "-" is a path after "--", wherever the
# "--" stands among the paths.
cp "$sample" "$work/-dash.png"
status=0
(cd "$work" && "$program" --optimize -n picture.png -- -dash.png >"$work/out" 2>"$work/err") ||
  status=$?
[ "$status" = 0 ] || fail "--optimize picture.png -- -dash.png: status $status: $(cat "$work/err")"
# The report names the file as it was typed.
grep -q '^-dash\.png: ' "$work/out" || fail "-dash.png is not named as typed: $(cat "$work/out")"

# The output folder keeps what is there, even a file nobody may write.
mkdir "$work/results"
printf 'keep' >"$work/results/picture.png"
chmod 0400 "$work/results/picture.png"
run --optimize -o "$work/results" "$work/picture.png"
[ "$status" = 1 ] || fail "-o over a file there: status $status, want 1"
[ "$(cat "$work/results/picture.png")" = keep ] || fail "-o wrote over a file that was there"
grep -q "results/picture.png already exists" <<<"$err" || fail "-o over a file there: have '$err'"

# Usage errors end before any work: the file stays as it was.
cp "$sample" "$work/kept.png"
run --optimize --effort 9 "$work/kept.png"
cmp -s "$sample" "$work/kept.png" || fail "--optimize with a bad option changed the file"
run --bogus
[ "$(sed -n 2p "$work/err")" = "$usage" ] || fail "--bogus: the usage line is not on standard error: $err"

# Without a display the window says so, before Qt is loaded.
for arguments in "" "$work/picture.png" "$work"; do
  run $arguments
  [ "$status" = 1 ] || fail "window without a display: status $status, want 1"
  [ "$err" = "$no_display" ] || fail "window without a display: have '$err', want '$no_display'"
  grep -q 'libQt' <<<"$loaded" && fail "window without a display loaded Qt"
done

# One image with other names: a note names the ones left alone.
run "$work/picture.png" b.txt
[ "$(head -n 1 "$work/err")" = 'Tavlo opens one file at a time; b.txt was not opened.' ] ||
  fail "an image and another name: have '$err'"

# A display that is named but gone: Qt is tried, finds none, and the window
# says so in the same one line.
if [ -e /tmp/.X11-unix/X99 ]; then
  echo "skipped the stale display: there is an X display :99 here"
else
  environment=(DISPLAY=:99)
  run
  [ "$status" = 1 ] || fail "window on a stale display: status $status, want 1"
  [ "$err" = "$no_display" ] || fail "window on a stale display: have '$err', want '$no_display'"
  grep -q 'tavlo-window' <<<"$loaded" || fail "window on a stale display: the window library was not loaded"
  # The automatic mode's message goes to standard error, after the file's
  # name, and no box waits.
  run "$work/missing.png" /o
  [ "$status" = 1 ] || fail "/o on a stale display: status $status, want 1"
  [ "$err" = "Tavlo: $work/missing.png: File not found." ] || fail "/o on a stale display: have '$err'"
  grep -q 'tavlo-window' <<<"$loaded" || fail "/o on a stale display: the message boxes were not tried"
fi

# A platform the user names is Qt's to open, display or not: here one that
# does not exist, which Qt refuses by name.
environment=(QT_QPA_PLATFORM=tavlo-no-such-platform)
run
grep -q 'tavlo-no-such-platform' <<<"$err" || fail "a chosen platform did not reach Qt: $err"
grep -q 'libQt6Widgets' <<<"$loaded" || fail "a chosen platform did not load the window"

# Waits until a top-level window titled Tavlo shows on the display; false
# when none does within a minute.
tavlo_window_shows() {
  for _ in $(seq 600); do
    DISPLAY=$display xwininfo -root -tree 2>/dev/null | grep -q '"Tavlo": ("tavlo"' && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program on the display and tells whether its window or box shows.
shows_on_display() {
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY=$display "$program" "$@" \
    >/dev/null 2>&1 </dev/null &
  local pid=$!
  started+=("$pid")
  local shown=0
  tavlo_window_shows || shown=1
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  return $shown
}

if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null; then
  number=50
  while [ -e /tmp/.X11-unix/X$number ] || [ -e /tmp/.X$number-lock ]; do number=$((number + 1)); done
  display=:$number
  Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
  started+=($!)
  for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$number ] && break; sleep 0.1; done
  if [ -e /tmp/.X11-unix/X$number ]; then
    cp "$sample" "$work/picture.gif"
    shows_on_display "$work/picture.gif" /o || fail "the automatic mode's message box did not show"
    shows_on_display "$work/picture.png" || fail "the window did not show on a display"
  else
    echo "skipped the display: Xvfb did not start"
  fi
else
  echo "skipped the display: Xvfb or xwininfo is not installed"
fi

[ "$failures" -eq 0 ] || exit 1
echo "the command line starts without Qt; the window needs a display or a chosen platform"
