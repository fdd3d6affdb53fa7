#!/usr/bin/env bash
# Sets up, builds, prepares the sample folder and runs MOLVEX in it.
set -euo pipefail
cd "$(dirname "$0")"
# What running needs and the tools the README shows; the tests and benchmarks are
# left to ./test.sh.
scripts/setup.sh --target molvex --target make_sample --target molvex-hide \
    --target molvex-hide-fixtures --target molvex-decode --target molvex-animate \
    --target molvex-pair --target molvex-depth build >&2
build/make_sample sample
cd sample
exec ../build/molvex
