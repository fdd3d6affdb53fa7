#!/usr/bin/env bash
# molvex-animate --play in its window on a virtual X display: the window appears and
# moves, a recolouring key typed into it changes its colours, and Escape ends it with
# status 0; with no display it says so and ends with 1.
# Usage: tests/e2e/animate_play_test.sh BUILD-DIR

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
build=${1:-}
e2e_begin "$build"
ANIMATE=$(cd "$build" && pwd)/molvex-animate
[[ -x $ANIMATE ]] || e2e_fail "$ANIMATE is not built"
for tool in xdotool xwd; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup.sh installs it)"
done

# --- no display ---------------------------------------------------------------------
status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ANIMATE" --play --scene=torus dots:2 2>&1) || status=$?
[[ $status -eq 1 ]] || e2e_fail "with no display the player ended with $status, not 1"
[[ $message == "molvex-animate: no display to play on (is DISPLAY set?)" ]] ||
    e2e_fail "with no display the player said: $message"
e2e_pass "with no display the player ends with 1 and one line saying so"

# --- the window ---------------------------------------------------------------------
start_xvfb
display=:$DISPLAY_NUMBER
x() { DISPLAY=$display "$@"; }

player=
stop_player() {
    if [[ -n $player ]] && kill -0 "$player" 2>/dev/null; then kill "$player" 2>/dev/null || true; fi
}
trap 'stop_player; e2e_end' EXIT

DISPLAY=$display "$ANIMATE" --play --scene=torus --count=24 --size=320x180 --fps=10 dots:16 \
    >"$WORK/player.out" 2>"$WORK/player.err" &
player=$!

window_id=
deadline=$((SECONDS + E2E_TIMEOUT))
until [[ -n $window_id ]]; do
    kill -0 "$player" 2>/dev/null || e2e_fail "the player ended early: $(cat "$WORK/player.err")"
    ((SECONDS < deadline)) || e2e_fail "no window titled MOLVEX on $display"
    window_id=$(x xdotool search --onlyvisible --name '^MOLVEX( - |$)' 2>/dev/null | head -n1 || true)
    [[ -n $window_id ]] || sleep 0.1
done
e2e_pass "the player opened the MOLVEX window"

# Frames keep their square pixels: a 16:9 frame is not stretched to the menu's 4:3.
geometry=$(x xdotool getwindowgeometry "$window_id" | awk '/Geometry:/ { print $2 }')
width=${geometry%x*} height=${geometry#*x}
((width * 180 == height * 320)) ||
    e2e_fail "the 320x180 frames are shown in a ${geometry} window, not at their own aspect"
e2e_pass "the window keeps the frames' aspect (${geometry})"

grab() { x xwd -silent -id "$window_id" -out "$1"; }

# Playing: two grabs a moment apart show different frames.
grab "$WORK/first.xwd"
deadline=$((SECONDS + E2E_TIMEOUT))
while :; do
    sleep 0.3
    grab "$WORK/later.xwd"
    cmp -s "$WORK/first.xwd" "$WORK/later.xwd" || break
    ((SECONDS < deadline)) || e2e_fail "the window showed the same picture for ${E2E_TIMEOUT}s"
done
e2e_pass "the window moves: two grabs a moment apart differ"

# While it plays the title names the frame shown, which moves on, and the keys.
first_title=$(x xdotool getwindowname "$window_id")
[[ $first_title == "MOLVEX - playing frame "*" of 0-23, depth 0.33; Space pauses, Left/Right step, +/- depth, 0-8 M O colours, Esc quits" ]] ||
    e2e_fail "the playing window's title is '$first_title'"
deadline=$((SECONDS + E2E_TIMEOUT))
until [[ $(x xdotool getwindowname "$window_id") != "$first_title" ]]; do
    sleep 0.1
    ((SECONDS < deadline)) || e2e_fail "the playing window's title stayed '$first_title'"
done
e2e_pass "playing, the title names the frame shown and the keys"

# grab_steady FILE: a grab once two in a row agree (the window has settled).
grab_steady() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    grab "$1.previous"
    while :; do
        sleep 0.2
        grab "$1"
        cmp -s "$1" "$1.previous" && return 0
        ((SECONDS < deadline)) || e2e_fail "the window did not settle"
        mv "$1" "$1.previous"
    done
}

# wait_for_change BEFORE AFTER: grabs AFTER until it differs from BEFORE.
wait_for_change() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    while :; do
        grab_steady "$2"
        cmp -s "$1" "$2" || return 0
        ((SECONDS < deadline)) || e2e_fail "$3"
    done
}

# Paused, Right shows the next frame and Left the one before again.
x xdotool windowfocus --sync "$window_id"
x xdotool key space
grab_steady "$WORK/paused.xwd"
x xdotool key Right
wait_for_change "$WORK/paused.xwd" "$WORK/next.xwd" "Right did not step to the next frame"
x xdotool key Left
deadline=$((SECONDS + E2E_TIMEOUT))
until grab_steady "$WORK/back.xwd" && cmp -s "$WORK/paused.xwd" "$WORK/back.xwd"; do
    ((SECONDS < deadline)) || e2e_fail "Left did not step back to the paused frame"
done
title=$(x xdotool getwindowname "$window_id")
[[ $title == "MOLVEX - paused at frame "*" of 0-23, depth 0.33; Space plays, "* ]] ||
    e2e_fail "the paused window's title is '$title'"
e2e_pass "paused, Right steps to the next frame and Left back; the title says where"

# + makes the same frame deeper: a new picture.
x xdotool key plus
wait_for_change "$WORK/paused.xwd" "$WORK/deeper.xwd" "+ did not change the depth"
x xdotool key minus
deadline=$((SECONDS + E2E_TIMEOUT))
until grab_steady "$WORK/shallower.xwd" && cmp -s "$WORK/paused.xwd" "$WORK/shallower.xwd"; do
    ((SECONDS < deadline)) || e2e_fail "- did not bring the depth back"
done
e2e_pass "+ deepens the frame and - brings it back"

# Paused, a recolouring key changes the colours of the same frame.
x xdotool key 5
wait_for_change "$WORK/paused.xwd" "$WORK/recoloured.xwd" "the key 5 did not recolour the window"
python3 - "$WORK/paused.xwd" "$WORK/recoloured.xwd" <<'PY' || e2e_fail "5 changed more than the colours"
# The same frame in new colours: pixels that matched before match after, and only
# those (a random palette of degree 32 may give two indices one colour, so only the
# first direction is certain).
import sys
def pixels(path):
    data = open(path, "rb").read()
    header_size = int.from_bytes(data[0:4], "big")
    width = int.from_bytes(data[16:20], "big")
    height = int.from_bytes(data[20:24], "big")
    ncolors = int.from_bytes(data[76:80], "big")
    bytes_per_line = int.from_bytes(data[48:52], "big")
    start = header_size + 12 * ncolors
    return [data[start + y * bytes_per_line:start + y * bytes_per_line + 4 * width]
            for y in range(height)], width
before, width = pixels(sys.argv[1])
after, _ = pixels(sys.argv[2])
mapping = {}
for row_before, row_after in zip(before, after):
    for x in range(0, 4 * width, 4):
        a, b = row_before[x:x + 3], row_after[x:x + 3]
        if mapping.setdefault(a, b) != b:
            sys.exit(1)
sys.exit(0 if len(mapping) > 1 else 1)
PY
e2e_pass "paused, the key 5 recolours the same frame"

# expect_player_end KEY: after KEY the player ends, with status 0.
expect_player_end() {
    local deadline=$((SECONDS + E2E_TIMEOUT)) status=0
    while kill -0 "$player" 2>/dev/null; do
        ((SECONDS < deadline)) || e2e_fail "$1 did not end the player"
        sleep 0.1
    done
    wait "$player" || status=$?
    player=
    [[ $status -eq 0 ]] || e2e_fail "after $1 the player ended with $status: $(cat "$WORK/player.err")"
    e2e_pass "$1 ends the player with status 0"
}

x xdotool key Escape
expect_player_end Escape

# Q ends it too.
DISPLAY=$display "$ANIMATE" --play --scene=text --size=320x240 dots:2 2>"$WORK/player.err" &
player=$!
window_id=
deadline=$((SECONDS + E2E_TIMEOUT))
until [[ -n $window_id ]]; do
    ((SECONDS < deadline)) || e2e_fail "no window for the second player"
    window_id=$(x xdotool search --onlyvisible --name '^MOLVEX( - |$)' 2>/dev/null | head -n1 || true)
    [[ -n $window_id ]] || sleep 0.1
done
x xdotool windowfocus --sync "$window_id"
x xdotool key q
expect_player_end Q

echo "All play tests passed."
