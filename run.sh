#!/usr/bin/env bash
# Sets up, builds, prepares the sample folder and runs MOLVEX in it.
set -euo pipefail
cd "$(dirname "$0")"
# Only what running needs; the tests and benchmarks are left to ./test.sh.
scripts/setup.sh --target molvex --target make_sample build >&2
build/make_sample sample
cd sample
exec ../build/molvex
