#!/usr/bin/env bash
# Runs Tavlo's smallest-file mode and the usual PNG optimisers over a corpus
# (see make-corpus.sh) and prints a Markdown report, also written to OUT.md.
# TAVLO names the tavlo binary (default: build/app/tavlo of this checkout).
# Usage: bench/peers/run.sh CORPUS [OUT.md]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 CORPUS [OUT.md]" >&2
  exit 2
fi
tavlo=${TAVLO:-$root/build/app/tavlo}
tavlo=$(command -v "$tavlo") || {
  echo "error: no tavlo binary at ${TAVLO:-$root/build/app/tavlo}; build it or set TAVLO" >&2
  exit 1
}
# An older tavlo would take --optimize for a file name and open its window.
if ! QT_QPA_PLATFORM=offscreen timeout 20 "$tavlo" --help 2>&1 | grep -q -- --optimize; then
  echo "error: $tavlo has no --optimize mode" >&2
  exit 1
fi
peers_dir=$("$here/install-peers.sh")
exec python3 "$here/compare_peers.py" "$tavlo" "$peers_dir" "$@"
