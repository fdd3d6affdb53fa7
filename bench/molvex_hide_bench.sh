#!/usr/bin/env bash
# Times molvex-hide as a whole process beside its floor (molvex-hide-floor: reads the
# same inputs and writes an output of the same size through the same file layer),
# on 1280x1024 and 4096x4096 depth images (8-bit bitmaps and grey PNG files) with a
# 100x100 pattern, by the classic method (a grey PNG would get the constrained one by
# default). Prints the median wall time of each, their ratio, and the peak
# memory /usr/bin/time -v reports beside the bound of 3 bytes per output pixel.
#
# Usage: bench/molvex_hide_bench.sh [build-dir] [runs]
# The build dir is configured as a Release build of the three programs it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.bash

build=${1:-build-bench-hide}
runs=${2:-21}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$build" -j6 --target molvex-hide molvex-hide-floor molvex-hide-fixtures \
    >/dev/null
bin=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-hide-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/molvex-hide-fixtures" "$work"
cd "$work"

printf '%-22s %10s %10s %7s %12s %12s %14s\n' case "tool ms" "floor ms" ratio "tool peak" \
    "floor peak" "3 B/px bound"
for side in 1280 4096; do
    if [ "$side" = 1280 ]; then pixels=$((1280 * 1024)); else pixels=$((4096 * 4096)); fi
    for kind in bmp png; do
        depth="depth$side.$kind"
        tool_ms=$(median_ms "$bin/molvex-hide" --method=classic "$depth" pattern.bmp out.bmp)
        floor_ms=$(median_ms "$bin/molvex-hide-floor" "$depth" pattern.bmp floor.bmp)
        tool_kb=$(peak_kb "$bin/molvex-hide" --method=classic "$depth" pattern.bmp out.bmp)
        floor_kb=$(peak_kb "$bin/molvex-hide-floor" "$depth" pattern.bmp floor.bmp)
        ratio=$(awk -v t="$tool_ms" -v f="$floor_ms" 'BEGIN { printf "%.2f", t / f }')
        bound_mb=$(awk -v p="$pixels" 'BEGIN { printf "%.1f MB", 3 * p / 1048576 }')
        printf '%-22s %10s %10s %7s %9.1f MB %9.1f MB %14s\n' "$depth -> out.bmp" "$tool_ms" \
            "$floor_ms" "$ratio" "$(awk -v k="$tool_kb" 'BEGIN { print k / 1024 }')" \
            "$(awk -v k="$floor_kb" 'BEGIN { print k / 1024 }')" "$bound_mb"
    done
done
