# shellcheck shell=bash
# Shared by the end-to-end tests: a private tmux server whose 80x25 panes run the
# real program, waits on what the terminal shows (never fixed sleeps), a virtual X
# display, and clean-up of everything started, by process id.
#
# A test script sources this file and calls e2e_begin with the build folder.

set -euo pipefail

E2E_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_TIMEOUT=${E2E_TIMEOUT:-30}  # seconds for any one thing to appear

e2e_begin() {
    local build
    build=$(cd "${1:?usage: $0 BUILD-DIR}" && pwd) || e2e_fail "no build folder $1"
    MOLVEX=$build/molvex
    MAKE_SAMPLE=$build/make_sample
    HEADLESS_HIDE=$build/headless_hide
    local tool
    for tool in "$MOLVEX" "$MAKE_SAMPLE" "$HEADLESS_HIDE"; do
        [[ -x $tool ]] || e2e_fail "$tool is not built"
    done
    for tool in tmux python3; do
        command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup.sh installs it)"
    done
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/molvex-e2e.XXXXXX")
    TMUX_SOCKET=$WORK/tmux.socket
    cat >"$WORK/tmux.conf" <<EOF
set -g status off
set -g default-terminal tmux-256color
set -g history-limit 0
set-hook -g alert-bell 'run-shell "echo >> $WORK/bells.#{session_name}"'
EOF
    XVFB_PID=
    trap e2e_end EXIT
}

e2e_end() {
    local status=$?
    if [[ -S ${TMUX_SOCKET:-} ]]; then
        local server
        server=$(tmux -S "$TMUX_SOCKET" display-message -p '#{pid}' 2>/dev/null || true)
        tmux -S "$TMUX_SOCKET" kill-server 2>/dev/null || true
        # Should the server not have gone, end it by its process id.
        if [[ -n $server ]] && grep -qs tmux "/proc/$server/comm"; then
            kill "$server" 2>/dev/null || true
        fi
    fi
    if [[ -n ${XVFB_PID:-} ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    if [[ -n ${WORK:-} && -d $WORK ]]; then
        if [[ $status -ne 0 || -n ${E2E_KEEP:-} ]]; then
            echo "(the test's files are kept in $WORK)" >&2
        else
            chmod -R u+w "$WORK" 2>/dev/null || true
            rm -rf "$WORK"
        fi
    fi
    exit "$status"
}

e2e_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

e2e_pass() {
    echo "ok - $*"
}

# fresh_sample NAME: a new folder under the test's folder, filled by make_sample.
fresh_sample() {
    local dir=$WORK/$1
    "$MAKE_SAMPLE" "$dir" >&2
    echo "$dir"
}

tmux_do() {
    tmux -S "$TMUX_SOCKET" -f "$WORK/tmux.conf" "$@"
}

# start_program SESSION DIR [VAR=VALUE...]: runs molvex in DIR in a new terminal of
# E2E_COLUMNS x E2E_ROWS (80x25 unless set), with DISPLAY unset unless given. The shell around it records the
# terminal settings before and after and the exit status, then keeps the pane
# open so the screen stays as the program left it.
start_program() {
    local session=$1 dir=$2
    shift 2
    local runner=$WORK/$session.run
    {
        echo "#!/usr/bin/env bash"
        printf 'cd %q || exit 1\n' "$dir"
        printf 'stty -g > %q\n' "$WORK/$session.stty-before"
        printf 'env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=none'
        printf ' %q' "$@" "$MOLVEX"
        printf '\nstatus=$?\n'
        printf 'stty -g > %q\n' "$WORK/$session.stty-after"
        printf 'echo $status > %q\n' "$WORK/$session.status.part"
        printf 'mv %q %q\n' "$WORK/$session.status.part" "$WORK/$session.status"
        echo 'exec cat > /dev/null'
    } >"$runner"
    chmod +x "$runner"
    : >"$WORK/bells.$session"
    tmux_do new-session -d -s "$session" -x "${E2E_COLUMNS:-80}" -y "${E2E_ROWS:-25}" "$runner"
}

screen_text() {
    tmux_do capture-pane -p -t "$1"
}

# capture_colours SESSION FILE: the screen with its colours as escape sequences.
capture_colours() {
    tmux_do capture-pane -e -p -t "$1" >"$2"
}

show_screen() {
    echo "--- the terminal of $1 shows:" >&2
    screen_text "$1" | nl -ba -w2 -s' |' >&2 || true
    echo "---" >&2
}

# wait_for_text SESSION TEXT [SECONDS]: until TEXT is on the screen.
wait_for_text() {
    local session=$1 text=$2 limit=${3:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    text=${text%"${text##*[! ]}"} # the captured rows end at their last visible character
    until screen_text "$session" | grep -qF -- "$text"; do
        if ((SECONDS >= deadline)); then
            show_screen "$session"
            e2e_fail "$session: \"$text\" did not appear within ${limit}s"
        fi
        sleep 0.05
    done
}

# wait_for_exit SESSION [SECONDS]: until the program has ended.
wait_for_exit() {
    local session=$1 limit=${2:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    until [[ -f $WORK/$session.status ]]; do
        if ((SECONDS >= deadline)); then
            show_screen "$session"
            e2e_fail "$session: the program did not end within ${limit}s"
        fi
        sleep 0.05
    done
}

# wait_for_bells SESSION COUNT [SECONDS]: until the program has beeped COUNT times
# (without a sound device its beep is the terminal's bell).
wait_for_bells() {
    local session=$1 count=$2 limit=${3:-$E2E_TIMEOUT}
    local deadline=$((SECONDS + limit))
    until (($(bell_count "$session") >= count)); do
        if ((SECONDS >= deadline)); then
            show_screen "$session"
            e2e_fail "$session: beep $count did not come within ${limit}s"
        fi
        sleep 0.05
    done
}

bell_count() {
    wc -l <"$WORK/bells.$1" | tr -d ' '
}

# send SESSION ARGS...: keys as tmux names them (Enter, Escape, C-c) or, with -l,
# literal text.
send() {
    local session=$1
    shift
    tmux_do send-keys -t "$session" "$@"
}

# The terminal was left as the program found it.
expect_terminal_restored() {
    local session=$1
    cmp -s "$WORK/$session.stty-before" "$WORK/$session.stty-after" ||
        e2e_fail "$session: the terminal settings differ after the end: $(cat "$WORK/$session.stty-before") -> $(cat "$WORK/$session.stty-after")"
}

expect_status() {
    local session=$1 want=$2 got
    wait_for_exit "$session"
    got=$(cat "$WORK/$session.status")
    [[ $got == "$want" ]] || {
        show_screen "$session"
        e2e_fail "$session: exit status $got, expected $want"
    }
}

# expect_screen SESSION ROW:COL:COLOUR:TEXT...: see screen.py.
expect_screen() {
    local session=$1
    shift
    local capture=$WORK/$session.capture
    capture_colours "$session" "$capture"
    python3 "$E2E_LIB/screen.py" check "$capture" "$@" || e2e_fail "$session: the screen is not as expected"
}

# wait_for_exact_screen SESSION ROW:COL:COLOUR:TEXT...: until the terminal shows what
# expect_screen expects and nothing else, every other cell blank.
wait_for_exact_screen() {
    local session=$1
    shift
    local capture=$WORK/$session.capture
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until capture_colours "$session" "$capture" &&
        python3 "$E2E_LIB/screen.py" exact "$capture" "$@" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            python3 "$E2E_LIB/screen.py" exact "$capture" "$@" ||
                e2e_fail "$session: the screen is not as expected"
        fi
        sleep 0.05
    done
}

# The terminal's title, as the program last set it.
pane_title() {
    tmux_do display-message -p -t "$1" '#{pane_title}'
}

# The screen row (1-based) holding TEXT, the last one when several do.
row_of() {
    screen_text "$1" | grep -nF -- "$2" | tail -n1 | cut -d: -f1
}

# The cursor's row, 1-based.
cursor_row() {
    echo $(($(tmux_do display-message -p -t "$1" '#{cursor_y}') + 1))
}

# start_xvfb: a virtual 1280x1024 display on a free display number; sets DISPLAY_NUMBER.
start_xvfb() {
    command -v Xvfb >/dev/null || e2e_fail "Xvfb is not installed (scripts/setup.sh installs it)"
    local numberfile=$WORK/xvfb.display
    : >"$numberfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberfile" \
        >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until grep -q '^[0-9][0-9]*$' "$numberfile"; do
        kill -0 "$XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start: $(tail -n3 "$WORK/xvfb.log")"
        ((SECONDS < deadline)) || e2e_fail "Xvfb did not come up within ${E2E_TIMEOUT}s"
        sleep 0.05
    done
    DISPLAY_NUMBER=$(cat "$numberfile")
}
