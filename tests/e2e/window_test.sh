#!/usr/bin/env bash
# The real program in a terminal, with its window on a virtual X display: the menu
# and mode keys typed in the terminal, a recolouring key typed into the window, and
# the window's pixels compared with the stereogram file the same run wrote.
# Usage: tests/e2e/window_test.sh BUILD-DIR [--screenshot PNG]
#   --screenshot PNG  also saves the finished stereogram as the window showed it

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
build=${1:-}
screenshot=
if [[ ${2:-} == --screenshot ]]; then
    screenshot=$(realpath -m "${3:?--screenshot needs a file name}")
fi
e2e_begin "$build"
for tool in xdotool xwd; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup.sh installs it)"
done

menu_last_line="See the file MOLVEX.DOC for more information"

start_xvfb
display=:$DISPLAY_NUMBER
x() { DISPLAY=$display "$@"; }

sample=$(fresh_sample window)
start_program window "$sample" DISPLAY="$display"
wait_for_text window "$menu_last_line"

# --- H and mode 2 through the terminal ------------------------------------------
send window h
wait_for_text window "Default is (2)>"
expect_screen window "1:1:*:Detected Driver: 9 VGA  --  OK" \
    "3:1:*:Mode Selected will be Size for Generated files" \
    "4:1:*:Current Picture Size: 640x480x256"
e2e_pass "with a display the mode menu shows \" VGA  --  OK\" and proposes mode 2"
send window 2

# --- O into the window, once the picture is finished ------------------------------
wait_for_bells window 1 60
window_id=$(x xdotool search --name '^MOLVEX' | head -n1)
[[ -n $window_id ]] || e2e_fail "no window titled MOLVEX on $display"
hint="MOLVEX - 0..8, M, O, P: colours; any other key: done"
title=$(x xdotool getwindowname "$window_id")
[[ $title == "$hint" ]] || e2e_fail "the window's title is \"$title\", not \"$hint\""
e2e_pass "at the beep the window's title says which keys the recolouring takes"
x xdotool windowfocus --sync "$window_id"
x xdotool key o
wait_for_bells window 2
# The window is re-presented while the program waits: grab until it is steady.
grab=$WORK/window.xwd
deadline=$((SECONDS + E2E_TIMEOUT))
x xwd -silent -id "$window_id" -out "$grab.previous"
while :; do
    x xwd -silent -id "$window_id" -out "$grab"
    cmp -s "$grab" "$grab.previous" && break
    ((SECONDS < deadline)) || e2e_fail "the window's picture did not settle"
    mv "$grab" "$grab.previous"
    sleep 0.2
done
x xdotool key space # ends the recolouring: the palette is stored in the file
wait_for_bells window 3
wait_for_text window "$menu_last_line"
send window q
expect_status window 0
expect_terminal_restored window

# --- The window showed the file's pixels through the file's palette ----------------
[[ -s $sample/HIDDEN.BMP ]] || e2e_fail "no HIDDEN.BMP was written"
repeat=$(python3 -c 'import struct,sys; print(struct.unpack_from("<i", open(sys.argv[1],"rb").read(), 18)[0])' "$sample/PT1.BMP")
python3 "$E2E_LIB/images.py" compare-window "$grab" "$sample/HIDDEN.BMP" --marks "$repeat" \
    ${screenshot:+--screenshot "$screenshot"} || e2e_fail "the window does not show HIDDEN.BMP"
python3 - "$sample/HIDDEN.BMP" "$sample/PT1.BMP" <<'EOF' || e2e_fail "HIDDEN.BMP does not hold the pattern's palette after O"
import sys
hidden, pattern = (open(name, "rb").read() for name in sys.argv[1:])
sys.exit(0 if hidden[54:1078] == pattern[54:1078] else 1)
EOF
e2e_pass "the window showed HIDDEN.BMP in the pattern's colours after O, with the guide marks"

echo "All window tests passed."
