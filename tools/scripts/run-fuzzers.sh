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
failed=0
while read -r name runs max_len; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && [[ ! " $* " == *" $name "* ]]; then continue; fi
  work="$build/fuzz/${name}_work"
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
    failed=1
  fi
done < "$list"
exit $failed
