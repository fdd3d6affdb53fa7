#!/usr/bin/env bash
# Sets up, builds and runs every test: unit and headless program tests, the
# end-to-end tests in a real terminal and window, the sanitizer build and the fuzzers.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build
(cd build && ctest --output-on-failure -j"$(nproc)")
for extra in tests/e2e/*.sh; do
    [ -e "$extra" ] || continue
    echo "== $extra"
    bash "$extra" build
done
if [ -x scripts/sanitize.sh ]; then scripts/sanitize.sh; fi
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh; fi
echo "All tests passed."
