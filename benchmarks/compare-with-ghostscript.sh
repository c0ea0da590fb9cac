#!/usr/bin/env bash
# Whole-process CPU time of `quillory print` beside Ghostscript rendering
# text, side by side on this machine. The runs alternate, and the median CPU
# times (user + system, from the shell's `times`), quillory's median peak memory
# and the ratio of the CPU times are printed.
#
#   benchmarks/compare-with-ghostscript.sh [MODE] [QUILLORY_PROGRAM] [RUNS]
#
# Modes:
#   --pages     (the default) a 20-page Letter text document (10-point
#               Courier, 66 lines of 78 characters a page) printed by
#               quillory to drv-pcl on a device file (port type 0, no
#               preview), against enscript turning it into PostScript and
#               Ghostscript rendering that as PCL at 300 dpi
#   --one-page  the same with one page of that text (60 lines)
#   --invoice   samples/invoice.htm to drv-pcl, against Ghostscript's one page
#   --receipt   a shop receipt report to drv-star-tsp (80 mm), against
#               Ghostscript's one page
#   --faces     a 300-row table whose cells alternate two faces, against the
#               same table in one face, both printed by quillory to drv-pcl
#
# Default program build/bin/quillory, 9 runs each.
set -euo pipefail

mode=pages
case ${1:-} in
--pages | --one-page | --invoice | --receipt | --faces)
  mode=${1#--}
  shift
  ;;
-*)
  echo "compare-with-ghostscript: unknown mode $1 (--pages, --one-page, --invoice, --receipt or --faces)" >&2
  exit 2
  ;;
esac
quillory=${1:-build/bin/quillory}
runs=${2:-9}
samples=$(cd "$(dirname "$0")/../samples" && pwd)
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
if [[ $mode == receipt ]]; then
  "$quillory" setup --driver drv-star-tsp --paper "80mm x Cont. Feed" --port-type 0 > /dev/null
else
  "$quillory" setup --driver drv-pcl --paper "Letter (8.5 x 11)" --port-type 0 > /dev/null
fi

# Pages of 66 lines, each line 78 characters of words.
write_text() {
  awk -v lines="$1" 'BEGIN {
    srand(1)
    split("the quick brown fox jumps over lazy dog printing system page layout invoice total paid card thank you", w, " ")
    for (line = 0; line < lines; ++line) {
      text = ""
      while (length(text) < 78) text = text w[int(rand() * 19) + 1] " "
      print substr(text, 1, 78)
    }
  }'
}

# A table of 300 rows of four cells, in the faces given for odd and even cells.
write_table() {
  awk -v odd="$1" -v even="$2" 'BEGIN {
    print "<html><body><table width=\"100%\" border=\"1\">"
    for (row = 0; row < 300; ++row)
      printf "<tr><td><font face=\"%s\" pts=\"10\">Item %d receipt paper</font></td><td><font face=\"%s\" pts=\"10\">%d.50</font></td><td><font face=\"%s\" pts=\"10\">box</font></td><td><font face=\"%s\" pts=\"10\">total %d</font></td></tr>\n", odd, row, even, row, odd, even, row * 3
    print "</table></body></html>"
  }'
}

write_receipt() {
  cat << 'RECEIPT'
<html><body>
<p align="center"><font face="Arial" pts="14"><b>Harborlane Office Supplies</b></font><br>
<font face="Arial" pts="9">12 Harbour Lane, Port Avery</font></p>
<table width="100%" border="0">
<tr><td width="70%">Receipt paper 80 mm</td><td width="30%" align="right">24.50</td></tr>
<tr><td>Thermal labels 57 x 32</td><td align="right">6.20</td></tr>
<tr><td>Printer cleaning card</td><td align="right">1.80</td></tr>
<tr><td>Ribbon, black</td><td align="right">4.90</td></tr>
<tr><td>Pens, box of 10</td><td align="right">3.10</td></tr>
<tr><td><b>Total</b></td><td align="right"><b>40.50</b></td></tr>
</table>
<p align="center"><font face="Arial" pts="9">Card payment - thank you</font></p>
</body></html>
RECEIPT
}

write_text 60 > "$work/page.txt"
case $mode in
pages)
  write_text $((20 * 66)) > "$work/document.txt"
  ours_file=$work/document.txt
  what="quillory print (drv-pcl, 20 pages of text)"
  ;;
one-page)
  ours_file=$work/page.txt
  what="quillory print (drv-pcl, 1 page of text)"
  ;;
invoice)
  cp "$samples/invoice.htm" "$samples/invoice-logo.png" "$work/"
  ours_file=$work/invoice.htm
  what="quillory print (drv-pcl, samples/invoice.htm)"
  ;;
receipt)
  write_receipt > "$work/receipt.htm"
  ours_file=$work/receipt.htm
  what="quillory print (drv-star-tsp, a receipt)"
  ;;
faces)
  write_table Arial "Times New Roman" > "$work/two-faces.htm"
  write_table Arial Arial > "$work/one-face.htm"
  ours_file=$work/two-faces.htm
  what="quillory print (drv-pcl, table in two faces)"
  ;;
esac

# CPU seconds (user + system of everything the command starts, to the
# millisecond: a one-page print takes a few) and peak memory (KB) of one run.
measure() {
  local times
  times=$( (/usr/bin/time -f '%M' -o "$work/time" "$@" > /dev/null 2> "$work/err" || exit 1; times) | tail -n 1) || {
    echo "compare-with-ghostscript: failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  }
  # "0m0.012s 0m0.004s": the children's user and system time.
  awk -v memory="$(cat "$work/time")" '{
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.3f %d\n", u[1] * 60 + u[2] + s[1] * 60 + s[2], memory
  }' <<< "$times"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

document=$work/document.txt
[[ $mode == pages ]] || document=$work/page.txt
ghostscript="enscript -q -B -f Courier10 -o - $document | gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=ljet4 -r300 -sOutputFile=$work/gs.pcl -"
if [[ $mode == faces ]]; then
  theirs_command=("$quillory" print --no-preview "$work/one-face.htm")
  theirs_what="quillory print (drv-pcl, the table in one face)"
else
  theirs_command=(sh -c "$ghostscript")
  theirs_what="enscript + Ghostscript $(gs --version) (ljet4, 300 dpi, $([[ $mode == pages ]] && echo 20 pages || echo 1 page))"
fi
: > "$work/ours"
: > "$work/theirs"
measure "$quillory" print --no-preview "$ours_file" > /dev/null # warm-up
measure "${theirs_command[@]}" > /dev/null
for ((i = 0; i < runs; ++i)); do
  measure "$quillory" print --no-preview "$ours_file" >> "$work/ours"
  measure "${theirs_command[@]}" >> "$work/theirs"
done
ours=$(median < "$work/ours")
ours_memory=$(awk '{ print $2 }' "$work/ours" | median)
theirs=$(median < "$work/theirs")
echo "$what: median CPU ${ours} s, peak memory $((ours_memory / 1024)) MB over $runs runs"
echo "$theirs_what: median CPU ${theirs} s over $runs runs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio: %.3f\n", a / b }'
