#!/usr/bin/env bash
# Sets up, builds, prepares the sample folder and runs MOLVEX in it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh build >&2
build/make_sample sample
cd sample
exec ../build/molvex
