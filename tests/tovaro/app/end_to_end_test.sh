#!/usr/bin/env bash
# tovaro on a real X server (run under xvfb-run): it opens on a folder, a
# text file is activated with the keyboard, Print is pressed in the print
# dialog; then the line printer's stream is checked byte for byte and a
# screenshot of the screen is taken and checked; Printer Setup... starts
# setdeck, and Exit ends the program. Every wait is on a window
# or a file, each with a time-out.
set -euo pipefail
bin=$1
shot=${2:-}

work=$(mktemp -d)
pid=
cleanup() {
  local status=$?
  if [[ -n $pid ]]; then
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export QUILLORY_DEVICE_ROOT=$work/root HOME=$work/home XDG_RUNTIME_DIR=$work/run
mkdir -p "$work/docs/Old" "$work/home" "$work/run"
chmod 700 "$work/run"
printf 'Dear reader,\r\nthe tea is ready.\n' > "$work/docs/letter.txt"
printf 'not printable\n' > "$work/docs/notes.bak"
"$bin/quillory" setup --driver drv-lineprinter --port-type 4 > /dev/null

"$bin/tovaro" "$work/docs" &
pid=$!

# Waits up to 30 s for a window with exactly this title; prints its id.
window() { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }

main=$(window Quillory) || fail "the main window did not appear"
[[ -n $main ]] || fail "the main window did not appear"
xdotool windowfocus --sync "$main"
# Rows: "..", "Old", "letter.txt"; the first is selected.
xdotool key --clearmodifiers Down Down Return
dialog=$(window "Print Document") || fail "the print dialog did not open"
[[ -n $dialog ]] || fail "the print dialog did not open"
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers Return # Print is the dialog's default button

# The dialog closes once the page is printed.
for ((i = 0; i < 300; i++)); do
  xdotool search --onlyvisible --name '^Print Document$' > /dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name '^Print Document$' > /dev/null 2>&1 && fail "the print dialog stayed open"
[[ -f $work/root/Testout.txt ]] || fail "nothing was printed"

expected=$(printf 'Dear reader,\r\nthe tea is ready.\r\n\f')
actual=$(cat "$work/root/Testout.txt")
if [[ $actual != "$expected" ]]; then
  echo "printed:" >&2
  od -c "$work/root/Testout.txt" >&2
  fail "the printed stream differs"
fi

import -window root "$work/screen.png"
read -r width height colours < <(identify -format '%w %h %k\n' "$work/screen.png")
[[ $width -gt 0 && $height -gt 0 ]] || fail "the screenshot is empty"
((colours > 8)) || fail "the screenshot shows no window ($colours colours)"
[[ -z $shot ]] || cp "$work/screen.png" "$shot"

# Tools > Printer Setup... starts setdeck beside tovaro, without waiting for it.
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers alt+t Down Return # the first item is "Print Mail"
setdeck=$(window "Printer Setup") || fail "Printer Setup... did not start setdeck"
[[ -n $setdeck ]] || fail "Printer Setup... did not start setdeck"
xdotool windowfocus --sync "$setdeck"
xdotool key --clearmodifiers Escape
for ((i = 0; i < 300; i++)); do
  xdotool search --onlyvisible --name '^Printer Setup$' > /dev/null 2>&1 || break
  sleep 0.1
done

# Tools > Exit by its shortcut: the program ends by itself, cleanly (under
# the sanitizers its leak check runs then).
xdotool windowfocus --sync "$main"
xdotool key --clearmodifiers ctrl+q
for ((i = 0; i < 300; i++)); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "tovaro ended with status $status"
echo "printed $(wc -c < "$work/root/Testout.txt") bytes; screenshot ${width}x${height}, $colours colours"
