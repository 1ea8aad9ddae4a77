#!/usr/bin/env bash
# Installs what is missing, builds, and makes the Debian package with CPack.
# Usage: scripts/make-deb.sh [BUILD_DIR]   (default: build; the package lands there)
# Then: sudo apt install ./build/tavlo_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(realpath -m "${1:-$root/build}")
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$build_dir" >&2
cd "$build_dir"
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$build_dir" >&2
ls "$build_dir"/tavlo_*.deb
