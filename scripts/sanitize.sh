#!/usr/bin/env bash
# Builds the units that need no window system with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer, together with the libFuzzer programs, and runs
# their tests (the corpus replays included) there.
# Usage: scripts/sanitize.sh [BUILD_DIR]   (default: build-sanitize)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build-sanitize}

if [ ! -f "$build_dir/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVLO_SANITIZE=ON -DTAVLO_FUZZ=ON -DTAVLO_BUILD_BENCH=OFF -DTAVLO_BUILD_GUI=OFF
fi
cmake --build "$build_dir" -- -j"$(nproc)"

# Any report is a failure; leaks count too.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)"
