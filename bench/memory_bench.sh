#!/usr/bin/env bash
# Peak memory of the three tools on the largest pictures they take, one row for each
# case of the memory table in the README: the peak resident size /usr/bin/time -v
# reports, the wall time, the exit status and the size of what was written. Each
# tool should stay within its output plus a bounded working set, whatever the core
# count; a row far above its output shows where it does not.
#
# The inputs are made here: elliptic depth ramps (one as an interlaced 16-bit colour
# PNG), and stereograms of random dots made from them. Needs some 8 GB of memory for
# the largest animation and a few GB of space under TMPDIR.
#
# Usage: bench/memory_bench.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench-memory}
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$build" -j6 --target molvex-decode molvex-hide molvex-animate >/dev/null
bin=$(cd "$build" && pwd)
model=$(pwd)/docs/models/trefoil.obj

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-memory-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

pgmramp -ellipse 16384 16384 | tee depth-16384.pgm | pnmtopng >depth-16384.png
pgmramp -ellipse 16384 16384 | pamdepth 65535 | pgmtoppm white | pnmtopng -interlace \
    >depth-16384-rgb16-interlaced.png
pgmramp -ellipse 16384 4096 | pnmtopng >depth-16384x4096.png
for size in 16384 16384x4096; do
    "$bin/molvex-hide" --seed=1 "depth-$size.png" dots:8 "stereogram-$size.png"
done

mib() { awk -v b="$1" 'BEGIN { printf "%.0f", b / 1048576 }'; }

# One row: the case's name, then the command; what it writes is out.* or frames/.
row() {
    local name=$1
    shift
    rm -rf out.* frames
    local status=0
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>err.txt || status=$?
    local kib seconds bytes=0
    kib=$(awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt)
    seconds=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' time.txt)
    for file in out.* frames/*; do [ -f "$file" ] && bytes=$((bytes + $(stat -c %s "$file"))); done
    printf '%-52s %9s %10s %6s %10s\n' "$name" "$(mib $((kib * 1024)))" "$seconds" "$status" \
        "$(mib "$bytes")"
    [ "$status" -eq 0 ] || sed 's/^/    /' err.txt
}

echo "on $(nproc) cores"
printf '%-52s %9s %10s %6s %10s\n' run peak_MiB wall exit output_MiB
row "hide 16384², --oversample=8 --colours=256" \
    "$bin/molvex-hide" --seed=1 --oversample=8 --colours=256 depth-16384.png dots:8 out.png
# A bitmap's rows go bottom first: its indices are held, as large as the file.
row "the same to a bitmap" \
    "$bin/molvex-hide" --seed=1 --oversample=8 --colours=256 depth-16384.png dots:8 out.bmp
# The peer beside it: netpbm's pamstereogram draws random dots row by row.
row "pamstereogram 16384², random dots (the peer)" \
    sh -c 'pamstereogram -randomseed=1 depth-16384.pgm | pnmtopng >out.png'
# Depth drawn from a SOURCE rather than read: text in relief, and a model.
row "hide 16384², text:MOLVEX" "$bin/molvex-hide" --seed=1 --size=16384x16384 text:MOLVEX dots:8 \
    out.png
row "hide 16384², a model of 2,880 triangles" \
    "$bin/molvex-hide" --seed=1 --size=16384x16384 "$model" dots:8 out.png
row "hide, interlaced 16-bit RGB PNG 16384²" \
    "$bin/molvex-hide" --seed=1 depth-16384-rgb16-interlaced.png dots:8 out.png
row "decode 16384x4096, all threads" "$bin/molvex-decode" stereogram-16384x4096.png out.png
row "decode 16384²" "$bin/molvex-decode" stereogram-16384.png out.png
row "animate 8192², 16 frames, all threads" \
    "$bin/molvex-animate" --scene=sphere --size=8192x8192 --count=16 dots:8 frames/
row "animate 16384², 6 frames" \
    "$bin/molvex-animate" --scene=sphere --size=16384x16384 --count=6 dots:8 frames/
# The scenes that are not drawn a row at a time by nature: sphere tracing, a
# z-buffer of triangles, and text whose bevel reaches hundreds of rows.
for scene in torus text model; do
    extra=()
    [[ $scene == model ]] && extra=("--model=$model")
    row "animate 16384², 6 frames, --scene=$scene" \
        "$bin/molvex-animate" "--scene=$scene" "${extra[@]}" --size=16384x16384 --count=6 dots:8 \
        frames/
done
