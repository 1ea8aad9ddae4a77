#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the checkout does not match
# .clang-format. Fix them with: git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# One clang-format for all files: starting one per file costs minutes on a
# busy machine. It names each place that differs as FILE:LINE:COLUMN.
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror 2>&1) && exit 0
unformatted=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
echo "not formatted as .clang-format says:" >&2
if [ -n "$unformatted" ]; then
  sed 's/^/  /' <<<"$unformatted" >&2
else
  echo "$report" >&2
fi
exit 1
