#!/usr/bin/env bash
# Peak memory of molvex-animate on big frames, on every core, beside what its frames
# may hold: those being made or waiting, 512 MB at most (each 4 bytes of depth and a
# byte of picture per pixel, at least one frame at a time), and the picture being
# written; the rest of the peak is the working set (the GIF encoder, the scene's
# drawing, the allocator). Prints each case's wall time, peak and frames held.
# Usage: bench/animate_memory_bench.sh BUILD-DIR
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD-DIR}" && pwd)
source "$(dirname "$0")/lib/timing.bash"
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-animate-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "cores: $(nproc)"
printf '%-34s %9s %10s %10s %12s\n' case seconds "peak MB" "frame MB" "frames MB"
for spec in 8192:16 16384:6 4096:48; do
    side=${spec%%:*} count=${spec##*:}
    /usr/bin/time -f '%e %M' -o time.txt "$build/molvex-animate" --scene=torus --count="$count" \
        --size="${side}x$side" dots:8 out.gif
    read -r seconds peak_kb <time.txt
    awk -v s="$side" -v c="$count" -v t="$seconds" -v k="$peak_kb" 'BEGIN {
        pixels = s * s; frame = pixels * 5 / 1048576; budget = 512
        held = frame > budget ? frame : budget - budget % frame
        printf "%-34s %9.1f %10.0f %10.0f %12.0f\n", s "x" s ", " c " frames, GIF", t, k / 1024,
            frame, held + pixels / 1048576 }'
    rm -f out.gif
done
