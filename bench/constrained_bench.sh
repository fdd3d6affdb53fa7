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
# The cases of one size are timed in turn, a run of each per round, so that a
# shared machine's drifting load meets them alike. MOLVEX_BEFORE names another
# molvex-hide (an earlier build, say), timed in the same rounds beside this one;
# MOLVEX_PIN_CORE=K runs pamstereogram and the one-thread cases on core K alone.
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

pam="pamstereogram -quiet -patfile=pattern128.ppm -planes=102,128"
before=${MOLVEX_BEFORE:-}
pin=${MOLVEX_PIN_CORE:+taskset -c $MOLVEX_PIN_CORE}

echo "cores: $(nproc); runs per case: $runs; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "$before" ] && echo "before: $before"
[ -n "$pin" ] && echo "pamstereogram and one thread on core $MOLVEX_PIN_CORE"
printf '%-48s %10s %8s %8s %11s %11s\n' case "median ms" "vs pam" target peak output
cases=(
    "N=1, 1 thread|--oversample=1 --threads=1|1|0.500"
    "N=1, all threads|--oversample=1|1|0.125"
    "N=4, all threads|--oversample=4|3|1.000"
)
for side in 1920 4096; do
    if [ "$side" = 1920 ]; then height=1080; else height=4096; fi
    # Both write a file: molvex-hide its bitmap, pamstereogram its PAM through a shell.
    commands=("$pin sh -c '$pam scene16-$side.pgm >out.pam'")
    names=("$side pamstereogram, pgm")
    targets=("")
    outputs=($((side * height * 3)))
    for input in pgm png; do
        if [ "$input" = pgm ]; then pattern=pattern128.ppm; else pattern=pattern128.png; fi
        for entry in "${cases[@]}"; do
            IFS='|' read -r name options bytes target <<<"$entry"
            core=""
            [[ $options == *--threads=1* ]] && core=$pin
            for program in "$bin/molvex-hide" ${before:+"$before"}; do
                label="$side molvex-hide $name, $input"
                [ "$program" = "$before" ] && label="$label (before)"
                commands+=("$core $program $options scene16-$side.$input $pattern out.bmp")
                names+=("$label")
                targets+=("<=$target")
                outputs+=($((side * height * bytes)))
            done
        done
    done
    interleaved_medians
    for i in "${!commands[@]}"; do
        if [ "$i" = 0 ]; then
            kb=$(peak_kb sh -c "$pam scene16-$side.pgm >out.pam")
        else
            # shellcheck disable=SC2086
            kb=$(peak_kb ${commands[i]})
        fi
        share=$(awk -v t="${medians[i]}" -v p="${medians[0]}" 'BEGIN { printf "%.3f", t / p }')
        printf '%-48s %10s %8s %8s %11s %11s\n' "${names[i]}" "${medians[i]}" "$share" \
            "${targets[i]}" "$(megabytes $((kb * 1024)))" "$(megabytes "${outputs[i]}")"
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
