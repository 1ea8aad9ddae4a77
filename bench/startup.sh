#!/usr/bin/env bash
# Start-up of the command line: `tavlo --version` against a C program that
# prints one line, each timed as a whole process, the median of 20 runs
# (hyperfine, without a shell). The command-line modes load no Qt library;
# the aim is to start within 3 ms of the C program.
# Usage: bench/startup.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}

"$root/scripts/install-deps.sh" hyperfine gcc python3
"$root/scripts/build.sh" "$build_dir" >/dev/null
program=$build_dir/app/tavlo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <stdio.h>\nint main(void) { puts("Tavlo"); return 0; }\n' >"$work/line.c"
gcc -O2 -o "$work/line" "$work/line.c"

hyperfine --shell=none --warmup 5 --runs 20 --export-json "$work/times.json" \
  --command-name "tavlo --version" "$program --version" \
  --command-name "a C program" "$work/line" >&2

echo "machine: nproc $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
python3 - "$work/times.json" <<'PYTHON'
import json, sys
results = {r["command"]: r["median"] * 1000 for r in json.load(open(sys.argv[1]))["results"]}
tavlo, line = results["tavlo --version"], results["a C program"]
print(f"median of 20: tavlo --version {tavlo:.2f} ms, a C program {line:.2f} ms, "
      f"difference {tavlo - line:.2f} ms (aim: at most 3 ms)")
PYTHON
