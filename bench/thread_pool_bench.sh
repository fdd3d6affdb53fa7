#!/usr/bin/env bash
# The tools as whole processes on several builds side by side, one thread and every
# core: a constrained hide at 1920x1080 and 4096x4096 (and at 1920 with --report), a
# decode of the 1920 stereogram, and a 640x360 torus animation of 24 frames; with
# netpbm's pamstereogram (one thread) on the same depth map and pattern. Made to
# compare ways of spreading the work over threads: each build is one way.
#
# Usage: bench/thread_pool_bench.sh [runs] LABEL=BUILD-DIR...
#   each BUILD-DIR holds molvex-hide, molvex-decode and molvex-animate
#   (the first also molvex-hide-fixtures).
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.bash

runs=7
if [[ ${1:-} =~ ^[0-9]+$ ]]; then runs=$1; shift; fi
[ $# -gt 0 ] || { echo "usage: $0 [runs] LABEL=BUILD-DIR..." >&2; exit 2; }
labels=() dirs=()
for pair in "$@"; do labels+=("${pair%%=*}"); dirs+=("$(cd "${pair#*=}" && pwd)"); done
for tool in pamstereogram pngtopam; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian package 'netpbm')" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-pool-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"${dirs[0]}/molvex-hide-fixtures" "$work"
cd "$work"
pngtopam pattern128.png >pattern128.ppm
for side in 1920 4096; do pngtopam "scene16-$side.png" >"scene16-$side.pgm"; done
"${dirs[0]}/molvex-hide" scene16-1920.png pattern128.png st1920.png

echo "cores: $(nproc); runs per case: $runs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s' "median ms"
for label in "${labels[@]}"; do printf ' %10s' "$label"; done
printf ' %10s\n' pamstereo
pam() { pamstereogram -quiet -patfile=pattern128.ppm -planes=102,128 "$1" >out.pam; }
# One run of each build in turn, runs times over, so that the machine's load falls
# alike on all; then each build's median.
row() {
    local name=$1 threads=$2 peer=$3
    shift 3
    local i k start end samples=()
    for dir in "${dirs[@]}"; do "$dir/$1" "${@:2}" "--threads=$threads" >/dev/null 2>&1; done
    for ((i = 0; i < runs; i++)); do
        for k in "${!dirs[@]}"; do
            start=$EPOCHREALTIME
            "${dirs[$k]}/$1" "${@:2}" "--threads=$threads" >/dev/null 2>&1
            end=$EPOCHREALTIME
            samples[$k]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (e - s) * 1000 }') "
        done
    done
    printf '%-40s' "$name, threads=$threads"
    for k in "${!dirs[@]}"; do
        printf ' %10s' "$(tr ' ' '\n' <<<"${samples[$k]}" | grep . | sort -g |
            awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
    done
    if [ -n "$peer" ]; then printf ' %10s\n' "$(median_ms pam "$peer")"; else printf '\n'; fi
}
all=$(nproc)
for threads in 1 "$all"; do
    row "hide 1920x1080" "$threads" scene16-1920.pgm molvex-hide scene16-1920.png pattern128.png out.bmp
    row "hide 4096x4096" "$threads" scene16-4096.pgm molvex-hide scene16-4096.png pattern128.png out.bmp
    row "hide 1920x1080 --report" "$threads" "" molvex-hide --report scene16-1920.png pattern128.png out.bmp
    row "decode 1920x1080" "$threads" "" molvex-decode st1920.png depth.png
    row "animate torus 640x360, 24 frames" "$threads" "" molvex-animate --scene=torus --count=24 \
        --size=640x360 dots:8 torus.gif
done
