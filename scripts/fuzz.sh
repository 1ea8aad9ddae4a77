#!/usr/bin/env bash
# Fuzzes every reader for a bounded time with the libFuzzer programs of the
# sanitizer build (scripts/sanitize.sh makes them), under a memory limit.
#
# Usage: scripts/fuzz.sh [-t SECONDS | -T SECONDS] [-b BUILD_DIR] [-m] [TARGET...]
#   -t  seconds per target (default 60)
#   -T  seconds for all targets together: each target gets an even share of
#       what is left when it starts, so that loading seeds, which libFuzzer
#       does not count, cannot make the whole run longer (CI's budget)
#   -b  build folder (default build-sanitize)
#   -m  afterwards, merge what the run found into fuzz/corpus/TARGET with
#       -merge=1, which keeps only inputs that add coverage (for developers;
#       CI never changes the tree)
# Targets: png strict_png shrink_png gif gif_lzw bmp (default: all).
#
# A crash, a leak, a broken property, a timeout or going over the memory
# limits fails the run; the input is left in BUILD_DIR/fuzz-artifacts/, to be
# fixed and then kept in fuzz/regressions/TARGET/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=60
total_seconds=
build_dir=$root/build-sanitize
merge=0
while getopts "t:T:b:m" option; do
  case $option in
    t) seconds=$OPTARG ;;
    T) total_seconds=$OPTARG ;;
    b) build_dir=$OPTARG ;;
    m) merge=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(png strict_png shrink_png gif gif_lzw bmp)

# The readers may hold a picture of up to the smaller of 4 GiB and half the
# physical memory (MaxPictureBytes); one allocation beyond that is a fault.
# Whatever they may reserve, they must not touch more than 2 GiB doing it.
memory_kib=$(awk '/^MemTotal:/ { print $2 }' /proc/meminfo)
malloc_limit_mb=$(( memory_kib / 2 / 1024 ))
[ "$malloc_limit_mb" -le 4096 ] || malloc_limit_mb=4096
rss_limit_mb=2048
# Inputs kept in the repository are cut to this; it keeps the corpus small.
merge_max_len=4096

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# CPU seconds used so far by the programs this script ran. "times" must run
# in this shell (a command substitution would only see its own children), so
# it writes to a file that is read afterwards.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
children_cpu_seconds() {
  awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) { split($i, part, "m"); total += part[1] * 60 + part[2] }
    printf "%.1f", total }' "$times_file"
}

status=0
started=$SECONDS
targets_left=${#targets[@]}
for target in "${targets[@]}"; do
  if [ -n "$total_seconds" ]; then
    seconds=$(( (total_seconds - (SECONDS - started)) / targets_left ))
    [ "$seconds" -ge 1 ] || seconds=1
  fi
  targets_left=$((targets_left - 1))
  fuzzer=$build_dir/fuzz/${target}_fuzzer
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz: $fuzzer is missing; run scripts/sanitize.sh first" >&2
    exit 1
  fi
  work=$build_dir/fuzz-work/$target
  artifacts=$build_dir/fuzz-artifacts/$target
  mkdir -p "$work" "$artifacts"
  # The strict reader of the automatic mode reads the same files as the window's.
  seed_target=$target
  case $target in strict_png | shrink_png) seed_target=png ;; esac
  seeds=("$root/fuzz/corpus/$seed_target" "$root/fuzz/regressions/$seed_target")
  [ "$seed_target" != png ] || seeds+=("$root/tests/data/pngsuite")
  [ "$target" != png ] || seeds+=("$root/tests/data/pngsuite-published")
  # The format's magic strings and names, where it has any.
  dictionary=()
  [ ! -f "$root/fuzz/$seed_target.dict" ] || dictionary=(-dict="$root/fuzz/$seed_target.dict")

  log=$build_dir/fuzz-$target.log
  times >"$times_file"
  cpu_before=$(children_cpu_seconds)
  set +e
  "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=$rss_limit_mb \
    -malloc_limit_mb="$malloc_limit_mb" -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${dictionary[@]}" "$work" "${seeds[@]}" >"$log" 2>&1
  result=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  times >"$times_file"
  cpu=$(awk -v a="$cpu_before" -v b="$(children_cpu_seconds)" 'BEGIN { printf "%.1f", b - a }')
  echo "fuzz $target: ${runs:-?} runs in ${seconds}s, ${cpu}s CPU, working corpus $(ls "$work" | wc -l) files"
  if [ $result -ne 0 ]; then
    echo "fuzz $target FAILED; the input is in $artifacts/, the log in $log" >&2
    grep -E "ERROR|SUMMARY|property broken|==[0-9]+==" "$log" | head -20 >&2 || true
    status=1
    continue
  fi
  if [ $merge -eq 1 ]; then
    # Only what adds coverage beyond the other seeds (regressions, test
    # pictures) is kept; those are in the repository already.
    merged=$(mktemp -d)
    for seed in "${seeds[@]:1}"; do
      find "$seed" -type f -exec cp {} "$merged"/ \;
    done
    ls "$merged" | sort >"$merged.base"
    "$fuzzer" -merge=1 -max_len=$merge_max_len -rss_limit_mb=$rss_limit_mb \
      -malloc_limit_mb="$malloc_limit_mb" "$merged" "$root/fuzz/corpus/$target" "$work" >/dev/null 2>&1
    rm -f "$root/fuzz/corpus/$target"/*
    ls "$merged" | sort | comm -13 "$merged.base" - | while read -r name; do
      cp "$merged/$name" "$root/fuzz/corpus/$target/"
    done
    rm -rf "$merged" "$merged.base"
    echo "fuzz $target: corpus now $(ls "$root/fuzz/corpus/$target" | wc -l) files," \
      "$(cat "$root/fuzz/corpus/$target"/* | wc -c) bytes"
  fi
done
exit $status
