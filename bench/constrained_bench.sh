#!/usr/bin/env bash
# Times molvex-hide's constrained method as whole processes beside netpbm's
# pamstereogram, in one run, on the same 16-bit depth map (a sphere in a torus, at
# 1920x1080 and 4096x4096) and the same colourful 128x128 pattern, at the same
# separations: far 128 px, near 102 px (molvex-hide: the pattern's width and mu = 1/3,
# near 102.4; pamstereogram: -planes=102,128). molvex-hide writes an uncompressed
# bitmap and pamstereogram a PAM file, so neither pays for compression.
#
# Both programs are given the very same netpbm files (a PGM depth map, a PPM
# pattern); molvex-hide is timed on the PNG files of the same samples too. Prints
# the median wall time of each case, its share of pamstereogram's time beside the
# share aimed at, and the peak memory /usr/bin/time -v reports beside the output's
# own size.
#
# Usage: bench/constrained_bench.sh [build-dir] [runs]
# The build dir is configured as a Release build of the two programs it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.bash

build=${1:-build-bench-constrained}
runs=${2:-7}
for tool in /usr/bin/time pamstereogram pngtopam; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian packages 'time', 'netpbm')" >&2; exit 1; }
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
# At most 6 jobs: the build shares the machine.
cmake --build "$build" -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" --target molvex-hide molvex-hide-fixtures \
    >/dev/null
bin=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-constrained-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/molvex-hide-fixtures" "$work"
cd "$work"
# The same samples as netpbm files: 16-bit grey and 8-bit colour.
pngtopam pattern128.png >pattern128.ppm
for side in 1920 4096; do pngtopam "scene16-$side.png" >"scene16-$side.pgm"; done

megabytes() {
    awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1048576 }'
}

pam=(pamstereogram -quiet -patfile=pattern128.ppm -planes=102,128)

echo "cores: $(nproc); runs per case: $runs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-40s %10s %8s %8s %11s %11s\n' case "median ms" "vs pam" target peak output
for side in 1920 4096; do
    if [ "$side" = 1920 ]; then height=1080; else height=4096; fi
    # Both write a file: molvex-hide its bitmap, pamstereogram its PAM through a shell.
    pam_run=(sh -c '"$@" >out.pam' sh "${pam[@]}" "scene16-$side.pgm")
    pam_ms=$(median_ms "${pam_run[@]}")
    kb=$(peak_kb "${pam_run[@]}")
    printf '%-40s %10s %8s %8s %11s %11s\n' "$side pamstereogram, pgm" "$pam_ms" "1.000" "" \
        "$(megabytes $((kb * 1024)))" "$(megabytes $((side * height * 3)))"
    cases=(
        "N=1, 1 thread|--oversample=1 --threads=1|1|0.500"
        "N=1, all threads|--oversample=1|1|0.125"
        "N=4, all threads|--oversample=4|3|1.000"
    )
    for input in pgm png; do
        if [ "$input" = pgm ]; then pattern=pattern128.ppm; else pattern=pattern128.png; fi
        for entry in "${cases[@]}"; do
            IFS='|' read -r name options bytes target <<<"$entry"
            # shellcheck disable=SC2086
            run=("$bin/molvex-hide" $options "scene16-$side.$input" "$pattern" out.bmp)
            ms=$(median_ms "${run[@]}")
            kb=$(peak_kb "${run[@]}")
            share=$(awk -v t="$ms" -v p="$pam_ms" 'BEGIN { printf "%.3f", t / p }')
            printf '%-40s %10s %8s %8s %11s %11s\n' "$side molvex-hide $name, $input" "$ms" \
                "$share" "<=$target" "$(megabytes $((kb * 1024)))" \
                "$(megabytes $((side * height * bytes)))"
        done
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
