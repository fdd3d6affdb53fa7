#!/usr/bin/env bash
# The real program in a real 80x25 terminal (tmux): the main menu's texts and
# colours as the terminal shows them, a settings change, the ways to quit and the
# exit line they leave, Control-Break, and a run-time error report that stays
# readable after the end.
# Usage: tests/e2e/terminal_test.sh BUILD-DIR

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
e2e_begin "$@"

white=15 yellow=14 light_cyan=11 light_blue=9
menu_last_line="See the file MOLVEX.DOC for more information"

# --- The main menu as a first run shows it ---------------------------------------
sample=$(fresh_sample menu)
start_program menu "$sample"
wait_for_text menu "$menu_last_line"
expect_screen menu \
    "1:1:$light_blue:MOLVEX v2.0" \
    "2:1:$light_blue:MOLVEX AutoStereogram" \
    "3:1:$white:$(printf -- '-%.0s' {1..76}) " \
    "4:1:$white:**(" "4:4:$light_cyan:H" \
    "4:5:$white:)ide Input with Current Pattern/Display on Screen/Create Hidden Output**" \
    "5:1:*:$(printf '%80s' '')" \
    "6:1:$white:FILE OPTIONS                             HIDDEN EFFECT OPTIONS" \
    "7:1:$white:(C)hange File Settings                   (Z)-Scale Multiplier" \
    "8:1:$white:(D)isplay File on Screen                 (R)epeat Scale" \
    "9:1:$white:(I)nfo about File                        (S)ymmetry" \
    "10:1:$white:(G)enerate Standard Files                (T)ype Hide" \
    "11:1:$white:                          (Q)uit Program" \
    "13:1:$white:   *When an Image has finished being generated (at the beep)*" \
    "14:1:$white:    (0..8) For Randomized Palette-# indicates degree of randomness" \
    "15:1:$white:    (M) For Color Map Palette     (O) For Original File Palette" \
    "16:1:$white:    (P) Palette Map Display--(U)p (D)own (Q)uit" \
    "18:1:$white:CURRENT SETTINGS" \
    "19:1:$white:Input: " "19:8:$yellow:TORUS.BMP " \
    "19:42:$white:Z-Scale Multiplier: " "19:62:$yellow:1.000 " \
    "20:1:$white:Pattern: " "20:10:$yellow:PT1.BMP " \
    "20:42:$white:Repeat Scale: " "20:56:$yellow:128 " \
    "21:1:$white:Output: " "21:9:$yellow:HIDDEN.BMP " \
    "21:42:$white:Symmetry: " "21:52:$yellow:SYMM " \
    "22:1:$white:Color Map: " "22:12:$yellow:MOL1.MAP " \
    "22:42:$white:Type Hide: " "22:53:$yellow:NORMAL " \
    "23:1:$white:Free Disk Space: " "23:18:$yellow:~[0-9]+ " \
    "23:18:*:~[0-9]+ KBytes -- (Sufficient for creating up to 1024x768 images|You may need more space) *$" \
    "24:1:$white:$menu_last_line"
e2e_pass "the main menu shows its texts in their colours"

# --- Settings changes: S then R, and Z with a typed number -----------------------
send menu S
wait_for_text menu "Set New Algorithm (Default is LTR): "
send menu R
wait_for_text menu "$menu_last_line"
expect_screen menu "21:42:$white:Symmetry: " "21:52:$yellow:RTL "
send menu Z
wait_for_text menu "Set Z-Scale (0..2): "
send menu -l 1.5
wait_for_text menu "Set Z-Scale (0..2): 1.5"  # echoed as typed
send menu Enter
wait_for_text menu "$menu_last_line"
expect_screen menu "19:42:$white:Z-Scale Multiplier: " "19:62:$yellow:1.500 " \
    "21:52:$yellow:RTL "
e2e_pass "S then R, and Z then 1.5, show on the menu"

# --- Q: the exit line below the menu, the terminal as it was ---------------------
send menu q
expect_status menu 0
wait_for_text menu "Back in the System..."
menu_row=$(row_of menu "$menu_last_line")
exit_row=$(row_of menu "Back in the System...")
((exit_row == menu_row + 1)) || e2e_fail "the exit line is on row $exit_row, the menu ends on row $menu_row"
expect_screen menu "$exit_row:1:*:Back in the System..." "$((exit_row - 1)):1:$white:$menu_last_line"
(($(cursor_row menu) == exit_row + 1)) ||
    e2e_fail "the cursor is on row $(cursor_row menu), not below the exit line (row $exit_row)"
expect_terminal_restored menu
e2e_pass "Q ends with status 0 and leaves the exit line, the cursor below it"

# --- Escape and Ctrl-C quit the same way; Ctrl-\ is Control-Break ----------------
for key in Escape C-c; do
    session=quit-${key}
    start_program "$session" "$(fresh_sample "$session")"
    wait_for_text "$session" "$menu_last_line"
    send "$session" "$key"
    expect_status "$session" 0
    wait_for_text "$session" "Back in the System..."
    expect_terminal_restored "$session"
    e2e_pass "$key quits with status 0 and the exit line"
done

start_program break "$(fresh_sample break)"
wait_for_text break "$menu_last_line"
send break 'C-\' # tmux's name for Ctrl-\
expect_status break 255
wait_for_text break "^C"
screen_text break | grep -qF "Back in the System..." && e2e_fail "Control-Break wrote the exit line"
expect_terminal_restored break
e2e_pass "Ctrl-\\ ends with ^C and status 255"

# --- A run-time error report stays readable after the end ------------------------
broken=$(fresh_sample short-pattern)
printf 'BM\0\0\0\0\0\0\0\0' >"$broken/PT1.BMP"  # 10 bytes: shorter than its headers
start_program short-pattern "$broken"
expect_status short-pattern 100
wait_for_text short-pattern "Runtime error 100 at "
report_row=$(row_of short-pattern "Runtime error 100 at ")
report=$(screen_text short-pattern | sed -n "${report_row}p")
[[ $report =~ ^Runtime\ error\ 100\ at\ .*PT1\.BMP.*\.$ ]] ||
    e2e_fail "the report does not name the file and end with a full stop: \"$report\""
screen_text short-pattern | grep -qF "$menu_last_line" && e2e_fail "the menu was shown"
(($(cursor_row short-pattern) > report_row)) || e2e_fail "the cursor is not below the report"
expect_terminal_restored short-pattern
e2e_pass "a short PT1.BMP ends with \"$report\" and status 100"

echo "All terminal tests passed."
