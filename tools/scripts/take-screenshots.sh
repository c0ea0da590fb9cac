#!/usr/bin/env bash
# Takes the README's screenshots of tovaro and setdeck on a private X server:
#   tools/scripts/take-screenshots.sh [BUILD_DIR [OUT_DIR]]   (default: build doc)
# Needs xvfb-run, xdotool and ImageMagick's import. The programs see a
# device folder of their own with sample documents, so nothing of the
# user's is shown or changed.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=$(mkdir -p "${2:-$here/doc}" && cd "${2:-$here/doc}" && pwd)

if [[ -z ${QY_SCREENSHOT_DISPLAY:-} ]]; then
  exec env QY_SCREENSHOT_DISPLAY=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export QUILLORY_DEVICE_ROOT=$work/root HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/home/Documents/Letters" "$work/run" "$work/root"
chmod 700 "$work/run"
docs=$work/home/Documents
"$build/bin/write-sample-books" "$docs" > /dev/null
rm -f "$docs/budget.xml" "$docs/wide.ods"
printf 'Shopping list\r\nTea, milk, bread\r\n' > "$docs/shopping.txt"
printf 'Minutes of the meeting\n' > "$docs/Letters/minutes.txt"
"$build/bin/quillory" setup --driver drv-pcl --port-type 2 --address 192.168.1.20 --port 9100 > /dev/null

# The id of the visible window with this title, once it is there (30 s at most).
window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
# Waits until the window has been drawn: two grabs a moment apart are the same.
shoot() {
  local id=$1 file=$2 previous=
  for ((i = 0; i < 50; i++)); do
    import -window "$id" "$work/grab.png"
    local sum
    sum=$(md5sum < "$work/grab.png")
    [[ $sum == "$previous" ]] && break
    previous=$sum
    sleep 0.1
  done
  cp "$work/grab.png" "$file"
  echo "wrote $file"
}

"$build/bin/tovaro" "$docs" &
pids+=($!)
main=$(window Quillory)
xdotool windowsize --sync "$main" 480 320
shoot "$main" "$out/tovaro.png"

# The spreadsheet's print dialog: the rows are "..", "Letters", then the files.
xdotool windowfocus --sync "$main"
row=$(cd "$docs" && ls | LC_ALL=C sort | grep -n '^budget.ods$' | cut -d: -f1)
folders=$(cd "$docs" && find . -mindepth 1 -maxdepth 1 -type d | wc -l)
files_before=$((row - 1 - folders))
for ((i = 0; i < 1 + folders + files_before; i++)); do xdotool key --clearmodifiers Down; done
xdotool key --clearmodifiers Return
sheet=$(window "Print Spreadsheet")
shoot "$sheet" "$out/tovaro-print-spreadsheet.png"
xdotool windowfocus --sync "$sheet"
xdotool key --clearmodifiers Escape

# The mail printing dialog, over a copy of the test messages as ~/Maildir.
cp -r "$here/tests/tovaro/core/mail/fixtures/Maildir" "$work/home/Maildir"
mkdir -p "$work/home/Maildir/new" "$work/home/Maildir/tmp"
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+t
xdotool key --clearmodifiers Return
mail=$(window Lettrin)
shoot "$mail" "$out/tovaro-print-mail.png"
xdotool windowfocus --sync "$mail"
xdotool key --clearmodifiers Escape

"$build/bin/setdeck" &
pids+=($!)
setdeck=$(window "Printer Setup")
shoot "$setdeck" "$out/setdeck.png"
