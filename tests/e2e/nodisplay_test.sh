#!/usr/bin/env bash
# The real program in a terminal with no X display: the mode menu warns and the
# graphics work off-screen, and the hidden output equals the one the in-process
# headless run makes from the same files with the same keys. Then the broken
# set-ups: no SVGA256.BGI, and a folder where the output cannot be created.
# Usage: tests/e2e/nodisplay_test.sh BUILD-DIR

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
e2e_begin "$@"

menu_last_line="See the file MOLVEX.DOC for more information"
warning="Detected Video Hardware may not be compatible with SVGA Driver"
risk="You may want to <Control-Break> now!  Continue at your own risk!"

# --- A hide with no display -------------------------------------------------------
sample=$(fresh_sample hide)
cp -r "$sample" "$WORK/hide-headless"
start_program hide "$sample"
wait_for_text hide "$menu_last_line"
send hide h
wait_for_text hide "Default is (0)>"
# The verdict continues the driver line, which is longer than the screen is wide.
expect_screen hide "1:1:*:~Detected Driver: -?[0-9]+ ${warning:0:58}"
for text in "$risk" "Current Picture Size: 640x480x256" "(6) 1280x1024x256"; do
    screen_text hide | grep -qF -- "$text" || e2e_fail "the mode menu lacks \"$text\""
done
e2e_pass "without a display the mode menu warns and proposes mode 0"
send hide Enter
wait_for_bells hide 1 # the picture is finished: the recolouring keys are read now
send hide m           # the colour map's colours
wait_for_bells hide 2
send hide Space # any other key ends the recolouring
wait_for_text hide "$menu_last_line"
send hide q
expect_status hide 0
[[ -s $sample/HIDDEN.BMP ]] || e2e_fail "no HIDDEN.BMP was written"

"$HEADLESS_HIDE" "$WORK/hide-headless" h '<13>' m ' ' q >"$WORK/headless.screen" ||
    e2e_fail "the headless run failed: $(cat "$WORK/headless.screen")"
python3 "$E2E_LIB/images.py" same-bmp "$sample/HIDDEN.BMP" "$WORK/hide-headless/HIDDEN.BMP" ||
    e2e_fail "the terminal run and the headless run wrote different stereograms"
e2e_pass "the hide off-screen writes the same HIDDEN.BMP as the headless run"

# --- No SVGA256.BGI ---------------------------------------------------------------
bare=$(fresh_sample no-driver)
rm "$bare/SVGA256.BGI"
start_program no-driver "$bare"
expect_status no-driver 0
wait_for_text no-driver "MOLVEX requires the file SVGA256.BGI to operate"
lines=$(screen_text no-driver | grep -c .)
((lines == 1)) || {
    show_screen no-driver
    e2e_fail "without SVGA256.BGI the screen holds more than the message"
}
expect_terminal_restored no-driver
e2e_pass "without SVGA256.BGI only the message shows, status 0"

# --- A folder where the output cannot be created -----------------------------------
locked=$(fresh_sample locked)
chmod a-w "$locked"
if touch "$locked/.probe" 2>/dev/null; then
    # Running with the power to write anywhere (root): a folder in the output's place
    # makes its creation fail the same way, with "access denied".
    rm -f "$locked/.probe"
    chmod u+w "$locked"
    mkdir "$locked/HIDDEN.BMP"
    how="HIDDEN.BMP is a folder"
else
    how="the folder is read-only"
fi
start_program locked "$locked"
wait_for_text locked "$menu_last_line"
send locked h
wait_for_text locked "Default is (0)>"
send locked Enter
expect_status locked 5
wait_for_text locked "Runtime error 5 at "
report=$(screen_text locked | grep -o "Runtime error 5 at .*")
[[ $report =~ HIDDEN\.BMP.*\.$ ]] || e2e_fail "the report does not name HIDDEN.BMP: \"$report\""
expect_terminal_restored locked
chmod u+w "$locked"
for input in TORUS.BMP PT1.BMP; do
    cmp -s "$locked/$input" "$WORK/hide-headless/$input" || e2e_fail "$input changed"
done
e2e_pass "an output that cannot be created ($how) ends with \"$report\", status 5"

echo "All no-display tests passed."
