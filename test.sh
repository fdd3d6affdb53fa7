#!/usr/bin/env bash
# Sets up, builds and runs the tests, one line per stage; a stage that fails shows
# its whole log. The last line counts the stages passed and failed.
#   ./test.sh          everything: the unit and whole-program tests, the end-to-end
#                      tests in a real terminal and window, the sanitizer build and
#                      the fuzzers
#   ./test.sh --quick  the build and the unit and whole-program tests only
# MOLVEX_JOBS sets how many compilers and tests run at once (default every core).
set -euo pipefail
cd "$(dirname "$0")"

quick=false
case ${1:-} in
    --quick) quick=true ;;
    "") ;;
    *)
        echo "usage: ./test.sh [--quick]" >&2
        exit 2
        ;;
esac
jobs=${MOLVEX_JOBS:-$(nproc)}
logs=build/test-logs
mkdir -p "$logs"
passed=0
failed=0

# stage NAME COMMAND...: runs the command with its output in a log; one line says
# how it went, and the log follows in full when it failed.
stage() {
    local name=$1
    shift
    local log
    log=$logs/$(tr -c 'A-Za-z0-9.\n-' '_' <<<"$name").log
    local start=$SECONDS
    if "$@" >"$log" 2>&1; then
        passed=$((passed + 1))
        printf 'ok   %s (%d s)%s\n' "$name" $((SECONDS - start)) "$(summary_of "$log")"
        return 0
    fi
    failed=$((failed + 1))
    printf 'FAIL %s (%d s), its log (%s):\n' "$name" $((SECONDS - start)) "$log"
    cat "$log"
    return 1
}

# ctest's closing line, such as "100% tests passed, 0 tests failed out of 524".
summary_of() {
    local line
    line=$(grep -E '^[0-9]+% tests passed' "$1" | tail -n1) || true
    [[ -n $line ]] && printf ': %s' "$line"
    return 0
}

finish() {
    echo "$passed passed, $failed failed"
    [[ $failed -eq 0 ]]
}

# Nothing else can run without a build.
if ! stage "build" scripts/setup.sh build; then
    finish
    exit 1
fi
stage "unit and whole-program tests (ctest)" \
    bash -c "cd build && ctest --output-on-failure -j$jobs" || true
if ! $quick; then
    for extra in tests/e2e/*.sh; do
        [ -e "$extra" ] || continue
        stage "$extra" bash "$extra" build || true
    done
    if [ -x scripts/sanitize.sh ]; then stage "sanitizer build and tests" scripts/sanitize.sh || true; fi
    if [ -x scripts/fuzz.sh ]; then stage "fuzzers" scripts/fuzz.sh || true; fi
fi
finish
