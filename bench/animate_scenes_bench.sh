#!/usr/bin/env bash
# molvex-animate's four scenes as whole processes: wall time (the median of a few
# runs for the small frames, one run for the big) and peak resident memory, on every
# core and on one thread, for a GIF of 1920x1080 x 24 frames and of 16384x16384 x 6.
# Given a second build (of another commit), each case runs on both, one after the
# other, so that the figures stand side by side in the same machine's weather.
# Usage: bench/animate_scenes_bench.sh BUILD-DIR [OTHER-BUILD-DIR]
#   SCENES (default "torus sphere text model"), SIZES (default "1920x1080:24
#   16384x16384:6") and THREADS (default "0 1", 0 being every core) narrow the run.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
builds=("$(cd "${1:?usage: $0 BUILD-DIR [OTHER-BUILD-DIR]}" && pwd)")
[[ -n ${2:-} ]] && builds+=("$(cd "$2" && pwd)")
source "$here/lib/timing.bash"
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
model=$here/../docs/models/trefoil.obj
work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-scenes-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "cores: $(nproc)"
printf '%-7s %-16s %-8s %-10s %9s %9s\n' scene frames threads build seconds "peak MiB"
for spec in ${SIZES:-1920x1080:24 16384x16384:6}; do
    size=${spec%%:*} count=${spec##*:}
    for scene in ${SCENES:-torus sphere text model}; do
        extra=()
        [[ $scene == model ]] && extra=("--model=$model")
        for threads in ${THREADS:-0 1}; do
            threading=()
            [[ $threads == 0 ]] || threading=("--threads=$threads")
            for build in "${builds[@]}"; do
                command=("$build/molvex-animate" "--scene=$scene" "${extra[@]}" "--count=$count"
                    "--size=$size" "${threading[@]}" dots:8 out.gif)
                if [[ $size == 1920x1080 ]]; then
                    runs=5
                    ms=$(median_ms "${command[@]}")
                    kb=$(peak_kb "${command[@]}")
                else
                    /usr/bin/time -f '%e %M' -o time.txt "${command[@]}"
                    read -r seconds kb <time.txt
                    ms=$(awk -v s="$seconds" 'BEGIN { print s * 1000 }')
                fi
                printf '%-7s %-16s %-8s %-10s %9.2f %9.0f\n' "$scene" "$size x $count" \
                    "$([[ $threads == 0 ]] && echo all || echo "$threads")" \
                    "$(basename "$(dirname "$build")")/$(basename "$build")" \
                    "$(awk -v m="$ms" 'BEGIN { print m / 1000 }')" \
                    "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')"
                rm -f out.gif
            done
        done
    done
done
