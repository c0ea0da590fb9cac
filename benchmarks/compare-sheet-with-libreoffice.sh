#!/usr/bin/env bash
# Whole-process wall-clock time of `quillory print` printing the laid-out
# 150-row budget (10 columns, a merged title, print titles, file column
# widths, a wrapped note) to drv-pcl on a device file, no preview, beside
# LibreOffice's headless conversion of the same .ods to PDF, side by side on
# this machine. The runs alternate (after one warm-up run of each); the
# median times and their ratio are printed.
#
#   benchmarks/compare-sheet-with-libreoffice.sh [BUILD_DIR] [RUNS]
#
# Default build folder build, 9 runs each. Needs soffice (the
# libreoffice-calc-nogui package); without it, says so and stops.
set -euo pipefail

build=${1:-build}
runs=${2:-9}
for tool in soffice /usr/bin/time; do
  if ! command -v "$tool" > /dev/null; then
    echo "compare-sheet-with-libreoffice: $tool is not installed; nothing to compare" >&2
    exit 0
  fi
done
quillory=$(realpath "$build/bin/quillory")
writer=$(realpath "$build/bin/write-sample-books")
for program in "$quillory" "$writer"; do
  if [[ ! -x $program ]]; then
    echo "compare-sheet-with-libreoffice: $program is not a program (build first)" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILLORY_DEVICE_ROOT=$work/root
mkdir -p "$QUILLORY_DEVICE_ROOT" "$work/books" "$work/pdf"
: > "$work/device"
printf '[ports]\ndefault=%s\n' "$work/device" > "$QUILLORY_DEVICE_ROOT/platform.ini"
"$quillory" setup --driver drv-pcl --paper "Letter (8.5 x 11)" --port-type 0 > /dev/null
"$writer" "$work/books" > /dev/null
book=$work/books/laid-out-budget.ods
profile=file://$work/libreoffice-profile

# Wall-clock seconds of one run of the command.
measure() {
  /usr/bin/time -f '%e' -o "$work/time" "$@" > /dev/null 2> "$work/err" || {
    echo "compare-sheet-with-libreoffice: failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  }
  cat "$work/time"
}
ours() { measure "$quillory" print --no-preview "$book"; }
theirs() { measure soffice -env:UserInstallation="$profile" --headless --convert-to pdf --outdir "$work/pdf" "$book"; }

ours > /dev/null
theirs > /dev/null # the first run also makes LibreOffice's profile
: > "$work/ours"
: > "$work/theirs"
for ((i = 0; i < runs; ++i)); do
  ours >> "$work/ours"
  theirs >> "$work/theirs"
done
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ours_median=$(median "$work/ours")
theirs_median=$(median "$work/theirs")
echo "quillory print (drv-pcl, the 150-row laid-out budget, no preview): ${ours_median} s (median of $runs)"
echo "soffice --headless --convert-to pdf (the same .ods):              ${theirs_median} s (median of $runs)"
awk -v a="$ours_median" -v b="$theirs_median" 'BEGIN { if (b > 0) printf "ratio: %.3f (quillory / LibreOffice)\n", a / b }'
