#!/usr/bin/env bash
# The gate every change passes (.ci/run calls it): installs what is missing,
# checks the C++ formatting, builds and runs every test through CTest (the
# replay of every fuzz corpus and regression file among them); then builds
# the units that need no window system under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs their tests there, and fuzzes every reader
# for a bounded time.
# TAVLO_FUZZ_SECONDS sets the fuzzing time of all targets together (default
# 120; 0 skips); scripts/fuzz.sh -t runs longer ones.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
step() { echo "== $* ($(date -u +%H:%M:%S))"; }

step installing what is missing
"$root/scripts/install-deps.sh"
step checking the format
"$root/scripts/check-format.sh"
step building
"$root/scripts/build.sh" "$root/build"
step testing
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"

step building and testing under the sanitizers
"$root/scripts/sanitize.sh" "$root/build-sanitize"
fuzz_seconds=${TAVLO_FUZZ_SECONDS:-120}
if [ "$fuzz_seconds" -gt 0 ]; then
  step fuzzing for "$fuzz_seconds" seconds
  "$root/scripts/fuzz.sh" -T "$fuzz_seconds" -b "$root/build-sanitize"
fi
step passed
