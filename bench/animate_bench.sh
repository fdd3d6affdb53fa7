#!/usr/bin/env bash
# molvex-animate as whole processes on the torus scene: for each pattern and
# coherence mode, the GIF's bytes per frame and the share of pixels that change from
# one frame to the next; then the time to render a 1280x720 sequence on every core
# and on one.
# Usage: bench/animate_bench.sh BUILD-DIR [SIZE] [FRAMES]   (default 320x240, 36)
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD-DIR [SIZE] [FRAMES]}" && pwd)
size=${2:-320x240}
frames=${3:-36}
animate=$build/molvex-animate
lib=$(cd "$(dirname "$0")/../tests/e2e/lib" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-animate-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$build/make_sample" "$work/sample" >/dev/null

changed_share() {
    python3 - "$1" "$frames" "$lib" <<'PY'
import sys
sys.path.insert(0, sys.argv[3])
from images import read_bmp
folder, count = sys.argv[1], int(sys.argv[2])
pictures = [read_bmp(f"{folder}/f{n:04d}.bmp") for n in range(count)]
changed = total = 0
# Round the loop: the last frame leads into the first.
for before, after in zip(pictures, pictures[1:] + pictures[:1]):
    for row_before, row_after in zip(before.rows, after.rows):
        changed += sum(a != b for a, b in zip(row_before, row_after))
        total += len(row_after)
print(f"{100 * changed / total:.1f}")
PY
}

echo "torus, $size, $frames frames"
printf '%-10s %-8s %14s %18s\n' pattern mode "GIF bytes/frame" "pixels changed %"
for pattern in dots:2 dots:16 PT1.BMP; do
    for mode in fixed steady fresh; do
        [[ $mode == fresh && $pattern != dots:* ]] && continue
        source=$pattern
        [[ $pattern == dots:* ]] || source=$work/sample/$pattern
        common=(--scene=torus "--count=$frames" "--size=$size" "--coherence=$mode" "$source")
        "$animate" "${common[@]}" "$work/torus.gif"
        "$animate" "${common[@]}" --format=bmp "$work/frames/"
        bytes=$(stat -c %s "$work/torus.gif")
        printf '%-10s %-8s %14d %18s\n' "$pattern" "$mode" $((bytes / frames)) "$(changed_share "$work/frames")"
        rm -rf "$work/frames" "$work/torus.gif"
    done
done

echo
echo "torus, 1280x720, 72 frames to GIF, dots:16"
for threads in 0 1; do
    start=$(date +%s.%N)
    threading=()
    [[ $threads == 0 ]] || threading=("--threads=$threads")
    "$animate" --scene=torus --count=72 --size=1280x720 "${threading[@]}" dots:16 "$work/big.gif"
    end=$(date +%s.%N)
    label=$([[ $threads == 0 ]] && echo "every core" || echo "one thread")
    python3 -c "import sys; s = float(sys.argv[2]) - float(sys.argv[1]); print(f'{sys.argv[3]:>11}: {s:.2f} s, {72 / s:.1f} frames/s')" "$start" "$end" "$label"
done
