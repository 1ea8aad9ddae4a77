#!/usr/bin/env bash
# The smallest-files mode in the pipelines people build around it: names
# from find -print0 on standard input, GNU parallel handing out the names,
# JSON lines read by another program, a check in CI, a second run that passes
# over what the first one did, and pre-commit running the repository's hook on
# a staged picture. Names hold spaces, a new line and a leading "-".
# Usage: pipelines_e2e.sh TAVLO_PROGRAM SOURCE_DIR SAMPLE_PNG
set -euo pipefail
program=$1 source_dir=$2 sample=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0 skipped=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
names=("a b.png" $'new\nline.png' "-lead.png" plain.png)
sample_size=$(stat -c %s "$sample")

# A folder of fresh copies of the sample under every name.
fresh_folder() {
  mkdir -p "$1"
  for name in "${names[@]}"; do cp "$sample" "$1/$name"; done
}

all_smaller() {
  local name
  for name in "${names[@]}"; do
    [ "$(stat -c %s "$1/$name")" -lt "$sample_size" ] || fail "$1/$name did not get smaller"
  done
}

# Every line a JSON object: one per name, after the prefix given, and
# summaries.
check_json() {
  python3 - "$1" "$2" "${names[@]}" <<'PYTHON' || fail "JSON lines: $(cat "$1")"
import json, sys
lines, prefix, names = sys.argv[1], sys.argv[2], sys.argv[3:]
objects = [json.loads(line) for line in open(lines, encoding="utf-8")]
files = {o["path"]: o for o in objects if o["type"] == "file"}
# Every name comes back as given, one that starts like an option too.
assert sorted(files) == sorted(prefix + n for n in names), files
assert all(o["outcome"] == "optimized" and o["written"] for o in files.values()), files
summaries = [o for o in objects if o["type"] == "summary"]
assert sum(s["optimized"] for s in summaries) == len(names), summaries
PYTHON
}

fresh_folder "$work/find"
find "$work/find" -name '*.png' -print0 |
  "$program" --optimize --json -0 --files-from - >"$work/find.json" 2>"$work/find.err" ||
  fail "find -print0 | tavlo --optimize -0 --files-from -: $(cat "$work/find.err")"
all_smaller "$work/find"
check_json "$work/find.json" "$work/find/"

# The files optimised by the run before: a second run passes over them, a
# check finds nothing to do; a fresh copy makes the check fail.
out=$("$program" --optimize "$work/find") || fail "the second run failed: $out"
grep -q "^4 files: 0 optimized, 0 already smallest, 0 failed, 4 skipped, already optimised; " \
  <<<"$out" || fail "the second run did not pass over the files: $out"
out=$("$program" --optimize --check "$work/find") || fail "--check on smallest files: $out"
cp "$sample" "$work/find/fresh.png"
status=0
out=$("$program" --optimize --check "$work/find") || status=$?
[ "$status" -eq 1 ] || fail "--check with a file to shrink: status $status"
grep -q "^5 files checked: 1 could be made smaller by [0-9]* bytes" <<<"$out" ||
  fail "--check summary: $out"
cmp -s "$sample" "$work/find/fresh.png" || fail "--check changed a file"

# Names relative to the folder, one of them starting with "-".
if command -v parallel >/dev/null; then
  fresh_folder "$work/parallel"
  (cd "$work/parallel" && find . -name '*.png' -printf '%P\0' |
    parallel --will-cite -0 -X -j 2 "$program" --optimize -j 1 --json --) \
    >"$work/parallel.json" 2>"$work/parallel.err" ||
    fail "parallel ... tavlo --optimize: $(cat "$work/parallel.err")"
  all_smaller "$work/parallel"
  check_json "$work/parallel.json" ""
else
  echo "SKIP: GNU parallel is not installed" >&2
  skipped=1
fi

if command -v pre-commit >/dev/null && command -v git >/dev/null; then
  repo=$work/repo
  mkdir -p "$repo/pictures"
  git -C "$repo" init -q
  cp "$sample" "$repo/pictures/a b.png"
  git -C "$repo" add "pictures/a b.png"
  hook() {
    (cd "$repo" && PATH="$(dirname "$program"):$PATH" PRE_COMMIT_HOME=$work/pre-commit \
      pre-commit try-repo "$source_dir" tavlo --files "pictures/a b.png") >"$work/hook" 2>&1
  }
  status=0
  hook || status=$?
  [ "$status" -eq 1 ] || fail "the hook on a picture to shrink: status $status: $(cat "$work/hook")"
  [ "$(stat -c %s "$repo/pictures/a b.png")" -lt "$sample_size" ] ||
    fail "the hook did not make the picture smaller: $(cat "$work/hook")"
  hook || fail "the hook on a picture already small: $(cat "$work/hook")"
else
  echo "SKIP: pre-commit is not installed" >&2
  skipped=1
fi

[ "$failures" -eq 0 ] || exit 1
[ "$skipped" -eq 0 ] || exit 77
echo "pipelines checked"
