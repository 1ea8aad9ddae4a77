#!/usr/bin/env bash
# Installs what is missing, checks the C++ formatting, builds, and runs every
# test through CTest; then runs the units that need no window system again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and fuzzes every
# reader for a bounded time.
# TAVLO_FUZZ_SECONDS sets the time per fuzz target (default 45; 0 skips).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

"$root/scripts/sanitize.sh" "$root/build-sanitize"
fuzz_seconds=${TAVLO_FUZZ_SECONDS:-45}
if [ "$fuzz_seconds" -gt 0 ]; then
  "$root/scripts/fuzz.sh" -t "$fuzz_seconds" -b "$root/build-sanitize"
fi
