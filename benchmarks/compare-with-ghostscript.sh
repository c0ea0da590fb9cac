#!/usr/bin/env bash
# Whole-process CPU time of `quillory print` beside Ghostscript rendering the
# same text, side by side on this machine: a 20-page Letter text document
# (10-point Courier, 66 lines of 78 characters a page) printed by quillory to
# drv-pcl on a device file (port type 0, no preview), against enscript
# turning it into PostScript and Ghostscript rendering that as PCL at 300 dpi.
# The runs alternate, and the median CPU times (user + system, from
# /usr/bin/time) and their ratio are printed.
#
#   benchmarks/compare-with-ghostscript.sh [QUILLORY_PROGRAM] [RUNS]
#
# Default program build/bin/quillory, 9 runs each.
set -euo pipefail

quillory=${1:-build/bin/quillory}
runs=${2:-9}
for tool in enscript gs /usr/bin/time; do
  if ! command -v "$tool" > /dev/null; then
    echo "compare-with-ghostscript: $tool is not installed; nothing to compare" >&2
    exit 0
  fi
done
if [[ ! -x $quillory ]]; then
  echo "compare-with-ghostscript: $quillory is not a program (build first, or name it)" >&2
  exit 1
fi
quillory=$(realpath "$quillory")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUILLORY_DEVICE_ROOT=$work/root
mkdir -p "$QUILLORY_DEVICE_ROOT"
: > "$work/device"
printf '[ports]\ndefault=%s\n' "$work/device" > "$QUILLORY_DEVICE_ROOT/platform.ini"
"$quillory" setup --driver drv-pcl --paper "Letter (8.5 x 11)" --port-type 0 > /dev/null

# 20 pages of 66 lines, each line 78 characters of words.
awk 'BEGIN {
  srand(1)
  split("the quick brown fox jumps over lazy dog printing system page layout invoice total paid card thank you", w, " ")
  for (line = 0; line < 20 * 66; ++line) {
    text = ""
    while (length(text) < 78) text = text w[int(rand() * 19) + 1] " "
    print substr(text, 1, 78)
  }
}' > "$work/document.txt"

# CPU seconds (user + system) of one run of the command.
cpu() {
  /usr/bin/time -f '%U %S' -o "$work/time" "$@" > /dev/null 2> "$work/err" || {
    echo "compare-with-ghostscript: failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  }
  awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ghostscript="enscript -q -B -f Courier10 -o - $work/document.txt | gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ljet4 -r300 -sOutputFile=$work/gs.pcl -"
: > "$work/ours"
: > "$work/theirs"
cpu "$quillory" print --no-preview "$work/document.txt" > /dev/null # warm-up
cpu sh -c "$ghostscript" > /dev/null
for ((i = 0; i < runs; ++i)); do
  cpu "$quillory" print --no-preview "$work/document.txt" >> "$work/ours"
  cpu sh -c "$ghostscript" >> "$work/theirs"
done
ours=$(median < "$work/ours")
theirs=$(median < "$work/theirs")
echo "quillory print (drv-pcl, device file):      median CPU ${ours} s over $runs runs"
echo "enscript + Ghostscript $(gs --version) (ljet4, 300 dpi): median CPU ${theirs} s over $runs runs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio quillory / Ghostscript: %.3f\n", a / b }'
