#!/usr/bin/env bash
# Times molvex-decode as a whole process and reports its peak memory, on stereograms
# molvex-hide makes from an elliptic depth ramp and the sample pattern: 1920x1080 on
# every core, on 2 and on 1, 1920x4320 (four times the rows) on every core, and
# 16384x4096 on every core, whose separations pass the decoder's 64 MB of working
# memory, so that it is streamed in chunks of rows and matched twice: its peak memory
# shows the bound, the depth picture (64 MiB) plus the working set. Prints the median
# wall time of each and the peak resident size /usr/bin/time -v reports. The floor the
# decoder's search is measured against (a brute force of the same search) is in
# molvex_bench (BM_BruteForceFloor), since it would take minutes as a process of its own.
#
# Usage: bench/molvex_decode_bench.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.bash

build=${1:-build-bench-decode}
runs=${2:-11}
ms_decimals=1
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$build" -j6 --target molvex-decode molvex-hide make_sample >/dev/null
bin=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-decode-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$bin/make_sample" . >/dev/null
for size in 1920x1080 1920x4320; do
    pgmramp -ellipse "${size%x*}" "${size#*x}" | pnmtopng >"depth-$size.png"
    # Depths up to 32 px below the repeat of 128.
    "$bin/molvex-hide" --method=classic --z-scale=0.125 --no-caption --seed=1 "depth-$size.png" PT1.BMP \
        "stereogram-$size.png"
done
# Wider than the classic method goes: the constrained one, at depths up to 14 px.
pgmramp -ellipse 16384 4096 | pnmtopng >depth-16384x4096.png
"$bin/molvex-hide" --depth=0.2 --seed=1 depth-16384x4096.png PT1.BMP stereogram-16384x4096.png

printf '%-10s %-8s %10s %12s  %s\n' picture threads median_ms peak_MiB "printed"
for run in "1920x1080 0" "1920x1080 2" "1920x1080 1" "1920x4320 0" "16384x4096 0"; do
    set -- $run
    size=$1
    threads=$2
    option=()
    [ "$threads" -gt 0 ] && option=(--threads "$threads")
    shown=$threads
    [ "$threads" -eq 0 ] && shown="all($(nproc))"
    command=("$bin/molvex-decode" "${option[@]}" "stereogram-$size.png" "out-$size.png")
    ms=$(median_ms "${command[@]}")
    kib=$(peak_kb "${command[@]}")
    printed=$("${command[@]}" 2>&1 >/dev/null)  # its figures are on standard error
    printf '%-10s %-8s %10s %12.1f  %s\n' "$size" "$shown" "$ms" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
        "$printed"
done
