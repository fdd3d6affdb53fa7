#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole test suite; any report fails the run.
# Usage: scripts/sanitize.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-asan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMOLVEX_SANITIZE=ON -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$build" -j"${MOLVEX_JOBS:-$(nproc)}"

# A report ends the process with an error (and leaks are reports too), so a test
# that meets one fails; the logs say which report it was.
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0
log=$build/sanitize-ctest.log
status=0
(cd "$build" && ctest --output-on-failure -j"${MOLVEX_JOBS:-$(nproc)}") >"$log" 2>&1 || status=$?
if grep -qE '^(==[0-9]+==ERROR: |SUMMARY: (Address|Undefined|Leak)Sanitizer)|runtime error: ' \
    "$log"; then
    grep -E -B2 -A20 '^==[0-9]+==ERROR: |runtime error: ' "$log" | head -200 >&2
    echo "sanitize.sh: a sanitizer reported a fault (full log: $log)" >&2
    exit 1
fi
if [ "$status" -ne 0 ]; then
    tail -80 "$log" >&2
    echo "sanitize.sh: tests failed in the sanitizer build (full log: $log)" >&2
    exit "$status"
fi
tail -3 "$log"
echo "The sanitizer build ran every test clean."
