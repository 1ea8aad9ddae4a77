#!/usr/bin/env bash
# Installs what building the package needs, builds only what the package
# ships (no tests, benchmarks or fuzzing) and makes the Debian package with
# CPack.
# Usage: scripts/make-deb.sh [BUILD_DIR]   (default: build-deb; the package lands there)
# Then: sudo apt install ./build-deb/tavlo_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$root/build-deb}")
"$root/scripts/install-deps.sh" --package
"$root/scripts/build.sh" "$build_dir" -DTAVLO_BUILD_TESTS=OFF -DTAVLO_BUILD_BENCH=OFF >&2
cd "$build_dir"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir" >&2
ls "$build_dir"/tavlo_*.deb
