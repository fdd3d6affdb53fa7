#!/usr/bin/env bash
# The real program in terminals that are not 80x25 (tmux): at 80x24 each dialog's
# prompt and what is typed stay in view and the main menu shows all its rows; the
# status line in the terminal's title and below the console; resizes to 100x30, to
# 60x20 (a notice in place of the console) and back, after which the screen is the
# console again, cell for cell.
# Usage: tests/e2e/terminal_resize_test.sh BUILD-DIR

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
e2e_begin "$@"

white=15 yellow=14 light_cyan=11 light_blue=9
menu_last_line="See the file MOLVEX.DOC for more information"
recolour_hint="0..8, M, O, P: colours; any other key: done"

# menu_specs INPUT ZSCALE REPEAT SYMMETRY HIDE: the main menu, every row of it, with
# these settings, as screen.py specs.
menu_specs() {
    local input=$1 zscale=$2 repeat=$3 symmetry=$4 hide=$5
    printf '%s\n' \
        "1:1:$light_blue:MOLVEX v2.0" \
        "2:1:$light_blue:MOLVEX AutoStereogram" \
        "3:1:$white:$(printf -- '-%.0s' {1..76})" \
        "4:1:$white:**(" "4:4:$light_cyan:H" \
        "4:5:$white:)ide Input with Current Pattern/Display on Screen/Create Hidden Output**" \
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
        "19:1:$white:Input: " "19:8:$yellow:$input" \
        "19:42:$white:Z-Scale Multiplier: " "19:62:$yellow:$zscale" \
        "20:1:$white:Pattern: " "20:10:$yellow:PT1.BMP" \
        "20:42:$white:Repeat Scale: " "20:56:$yellow:$repeat" \
        "21:1:$white:Output: " "21:9:$yellow:HIDDEN.BMP" \
        "21:42:$white:Symmetry: " "21:52:$yellow:$symmetry" \
        "22:1:$white:Color Map: " "22:12:$yellow:MOL1.MAP" \
        "22:42:$white:Type Hide: " "22:53:$yellow:$hide" \
        "23:1:$white:Free Disk Space: " \
        "23:18:*:~[0-9]+ KBytes -- (Sufficient for creating up to 1024x768 images|You may need more space)" \
        "24:1:$white:$menu_last_line"
}

expect_menu() {
    local session=$1
    shift
    local specs
    mapfile -t specs < <(menu_specs "$@")
    wait_for_exact_screen "$session" "${specs[@]}"
}

expect_title() {
    local session=$1 want=$2 deadline=$((SECONDS + E2E_TIMEOUT))
    until [[ $(pane_title "$session") == "$want" ]]; do
        ((SECONDS < deadline)) || e2e_fail "$session: the title is \"$(pane_title "$session")\", not \"$want\""
        sleep 0.05
    done
}

# --- 80x24: the menu whole, every dialog's prompt in view --------------------------
sample=$(fresh_sample short)
# Enough bitmaps that the listing before the input prompt scrolls the console, so
# that the prompt stands on its 25th row.
for n in $(seq -w 1 100); do : >"$sample/X$n.BMP"; done
E2E_COLUMNS=80 E2E_ROWS=24 start_program short "$sample"
wait_for_text short "$menu_last_line"
expect_menu short TORUS.BMP 1.000 128 SYMM NORMAL
e2e_pass "at 80x24 the main menu shows all its rows, the last one too"

# key(s) that open the dialog | its prompt | what is typed | what the prompt row then shows
dialogs=(
    "Z|Set Z-Scale (0..2): |1.5|Set Z-Scale (0..2): 1.5"
    "S|Set New Algorithm (Default is LTR): |R|"
    "T|Set New Type of Hide (Default is Normal): |I|"
    "CI|Input BMP Filename (Default is MOLVEX.BMP): |TORUS.BMP|Input BMP Filename (Default is MOLVEX.BMP): TORUS.BMP"
    "CP|Input Pattern Filename (Default is RURADIZU.BMP): |PT1.BMP|Input Pattern Filename (Default is RURADIZU.BMP): PT1.BMP"
    "CO|Output Filename (Default is HIDDEN.BMP): |HIDDEN.BMP|Output Filename (Default is HIDDEN.BMP): HIDDEN.BMP"
    "CC|Color Map Filename (Default is MOLVEX.MAP): |MOL1.MAP|Color Map Filename (Default is MOLVEX.MAP): MOL1.MAP"
    "R|Set Repeat Scale (30..128): |100|Set Repeat Scale (30..128): 100"
)
for dialog in "${dialogs[@]}"; do
    IFS='|' read -r keys prompt typed echoed <<<"$dialog"
    send short -l "$keys"
    wait_for_text short "$prompt"
    send short -l "$typed"
    if [[ -n $echoed ]]; then
        wait_for_text short "$echoed"
        send short Enter
    fi
    wait_for_text short "$menu_last_line"
done
e2e_pass "at 80x24 the prompts of Z, S, T, C I (on the console's last row), C P, C O, C C and R and what is typed show"

# The information screen fills all 25 rows; its last rows stay in view.
send short i
wait_for_text short "Select a file:"
send short i
wait_for_text short "RGB Values to Follow: Be Prepared to Hit the <Pause> Key"
send short Space
wait_for_text short "Col:255 R:"
send short Space
wait_for_text short "$menu_last_line"
e2e_pass "at 80x24 the information screen's last rows show"

# H: the mode menu's prompt, then the recolouring's keys in the title.
send short h
wait_for_text short "Default is (0)>"
send short Enter
wait_for_bells short 1 60
expect_title short "MOLVEX - $recolour_hint"
send short Space
wait_for_text short "$menu_last_line"
expect_title short "MOLVEX"
e2e_pass "at 80x24 the mode menu's prompt shows, and the title names the recolouring keys"

# G I M: the shape menu and the message say so in the title; the typing shows.
send short g
wait_for_text short "Select a file:"
send short i
wait_for_text short "Default is (0)>"
send short 0
expect_title short "MOLVEX - D, S, P, W, C, M, T: shape; any other key: none"
send short m
expect_title short "MOLVEX - Type the message, then Enter; the terminal echoes it"
send short -l HI
wait_for_text short "Default is (0)>HI"
send short Enter
wait_for_bells short 3 60 # the recolouring beeps as it starts and after each key
send short Space
wait_for_text short "$menu_last_line"
e2e_pass "at 80x24 the title names the shape keys, then where the message is typed"

expect_menu short MOLVEX.BMP 1.500 100 RTL INVERT
e2e_pass "after the commands the main menu is the expected screen"

# --- Resizes: larger, too narrow, and back -----------------------------------------
tmux_do resize-window -t short -x 100 -y 30
expect_menu short MOLVEX.BMP 1.500 100 RTL INVERT
e2e_pass "at 100x30 the console stands at the top left, nothing else on the screen"

tmux_do resize-window -t short -x 60 -y 20
wait_for_exact_screen short "1:1:*:MOLVEX needs a terminal 80 columns wide; this one is 60"
send short s # waits until the console can be seen again
tmux_do resize-window -t short -x 80 -y 24
wait_for_text short "Set New Algorithm (Default is LTR): "
send short l
expect_menu short MOLVEX.BMP 1.500 100 LTR INVERT
e2e_pass "at 60x20 a notice stands alone; back at 80x24 the program goes on and the menu is whole"

# --- A taller terminal shows the status line below the console ---------------------
tmux_do resize-window -t short -x 100 -y 30
expect_menu short MOLVEX.BMP 1.500 100 LTR INVERT
send short h
wait_for_text short "Default is (0)>"
send short Enter
wait_for_bells short 5 60
wait_for_text short "$recolour_hint"
(($(row_of short "$recolour_hint") == 26)) || e2e_fail "the status line is on row $(row_of short "$recolour_hint"), not 26"
send short Space
expect_menu short MOLVEX.BMP 1.500 100 LTR INVERT
e2e_pass "at 100x30 the recolouring keys show on row 26 and go with the recolouring"

send short q
expect_status short 0
wait_for_text short "Back in the System..."
[[ $(pane_title short) != MOLVEX* ]] || e2e_fail "the title still says \"$(pane_title short)\" after the end"
expect_terminal_restored short
e2e_pass "Q ends with status 0, the terminal's settings and title as they were"

echo "All terminal resize tests passed."
