#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzzing build for its fixed number of runs
# (BUILD/fuzz/fuzzers.txt, written by CMake: "name runs max_len" a line).
# A crash, a leak, a time-out or a memory blow-up fails the run; the input that
# caused it is left in BUILD/fuzz/crashes/.
# Usage: tools/scripts/run-fuzzers.sh BUILD_DIR [NAME...]
set -euo pipefail
build=${1:?usage: run-fuzzers.sh BUILD_DIR [NAME...]}
shift
list="$build/fuzz/fuzzers.txt"
[ -f "$list" ] || { echo "run-fuzzers: $list is missing (configure with -DQY_BUILD_FUZZERS=ON)" >&2; exit 1; }
mkdir -p "$build/fuzz/crashes"
# One fuzzer a core at a time (each is one process on one thread).
slots=${QY_FUZZ_JOBS:-$(nproc)}

# Runs one fuzzer; its line of figures, or its log's tail when it fails.
run_one() {
  local name=$1 runs=$2 max_len=$3 work="$build/fuzz/${1}_work" start tenths
  mkdir -p "$work"
  start=$(date +%s%N)
  if "$build/bin/$name" -runs="$runs" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/fuzz/crashes/$name-" -print_final_stats=0 \
       "$work" "$build/fuzz/${name}_corpus" > "$build/fuzz/$name.log" 2>&1; then
    tenths=$(( ($(date +%s%N) - start) / 100000000 ))
    printf '%-34s %7s runs  %4d.%d s\n' "$name" "$runs" $((tenths / 10)) $((tenths % 10))
  else
    echo "run-fuzzers: $name FAILED; its log follows" >&2
    tail -n 60 "$build/fuzz/$name.log" >&2
    return 1
  fi
}

failed=0
running=0
while read -r name runs max_len; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then continue; fi
  if [ "$running" -ge "$slots" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  run_one "$name" "$runs" "$max_len" &
  running=$((running + 1))
done < "$list"
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
