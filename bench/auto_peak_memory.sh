#!/usr/bin/env bash
# Peak memory of the automatic mode on a picture that is small on disk and
# huge when held: 16384 x 16384 8-bit grey, a few hundred kilobytes of PNG.
# The automatic mode holds the picture once (256 MiB here) and must stay
# within 64 MiB above it: no second picture for the read-back check.
# Usage: bench/auto_peak_memory.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build-bench}

"$root/scripts/install-deps.sh" python3 time
"$root/scripts/build.sh" "$build_dir" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$root/bench/make_big_grey.py" "$work/big.png"

size_before=$(stat -c %s "$work/big.png")
/usr/bin/time -f "%M %e" -o "$work/time" "$build_dir/app/tavlo" "$work/big.png" /o 2>"$work/messages" || true
read -r peak_kib seconds <"$work/time"
held_mib=256
peak_mib=$((peak_kib / 1024))
echo "machine: $(nproc) cores, $(awk '/MemTotal/ {print int($2 / 1048576) " GiB"}' /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME")"
echo "picture: 16384 x 16384 8-bit grey, file $size_before -> $(stat -c %s "$work/big.png") bytes, ${seconds} s"
echo "peak memory of /o: $peak_mib MiB = held picture $held_mib MiB + $((peak_mib - held_mib)) MiB (limit: + 64 MiB)"
cat "$work/messages"
