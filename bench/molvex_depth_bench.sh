#!/usr/bin/env bash
# Times molvex-depth as a whole process at 1920x1080, with its peak memory: text
# (one word, and three lines) and models (a torus of 65 thousand triangles as OBJ
# text and as binary STL, and one of a million as binary STL), orthographic and in
# perspective. Beside the text, in the same run, what a user would reach for
# instead: ImageMagick drawing the same word in the same font, flat, and blurred
# for a rounded edge. Prints the median wall time of each and the peak resident size.
#
# Usage: bench/molvex_depth_bench.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.bash

build=${1:-build-bench-depth}
runs=${2:-11}
ms_decimals=1
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package 'time')" >&2; exit 1; }
command -v convert >/dev/null || { echo "needs ImageMagick's convert" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$build" -j6 --target molvex-depth >/dev/null
bin=$(cd "$build" && pwd)
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-depth-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# A torus of ring radius 1 and tube radius 0.4 on a grid of N x N/2 quads.
python3 - <<'PY'
import math, struct
def torus(n):
    m = n // 2
    p = [((1 + .4 * math.cos(2 * math.pi * j / m)) * math.cos(2 * math.pi * i / n),
          (1 + .4 * math.cos(2 * math.pi * j / m)) * math.sin(2 * math.pi * i / n),
          .4 * math.sin(2 * math.pi * j / m)) for i in range(n) for j in range(m)]
    t = []
    for i in range(n):
        for j in range(m):
            a, b = i * m + j, (i + 1) % n * m + j
            c, d = (i + 1) % n * m + (j + 1) % m, i * m + (j + 1) % m
            t += [(a, b, c), (a, c, d)]
    return p, t
def stl(name, p, t):
    with open(name, "wb") as f:
        f.write(b"\0" * 80 + struct.pack("<I", len(t)))
        pack = struct.Struct("<12fH").pack
        for a, b, c in t:
            f.write(pack(0, 0, 0, *p[a], *p[b], *p[c], 0))
p, t = torus(256)
with open("torus65k.obj", "w") as f:
    f.writelines("v %.6f %.6f %.6f\n" % v for v in p)
    f.writelines("f %d %d %d\n" % (a + 1, b + 1, c + 1) for a, b, c in t)
stl("torus65k.stl", p, t)
stl("torus1m.stl", *torus(1024))
PY

cases=(
    "molvex-depth text:MOLVEX|$bin/molvex-depth --size=1920x1080 text:MOLVEX text.png"
    "molvex-depth three lines|$bin/molvex-depth --size=1920x1080 text:Depth\\nfrom\\ntext lines.png"
    "convert flat text (8-bit)|convert -size 1920x1080 xc:black -font $font -pointsize 560 -fill white -gravity center -annotate 0 MOLVEX magick-flat.png"
    "convert text, blurred|convert -size 1920x1080 xc:black -font $font -pointsize 560 -fill white -gravity center -annotate 0 MOLVEX -blur 0x6 -depth 16 magick-blur.png"
    "molvex-depth torus 65k OBJ|$bin/molvex-depth --size=1920x1080 torus65k.obj t1.png"
    "molvex-depth torus 65k STL|$bin/molvex-depth --size=1920x1080 torus65k.stl t2.png"
    "molvex-depth torus 1M STL|$bin/molvex-depth --size=1920x1080 torus1m.stl t3.png"
    "  same, --perspective=40|$bin/molvex-depth --size=1920x1080 --view=30,40 --perspective=40 torus1m.stl t4.png"
)
printf '%-30s %10s %12s\n' "1920x1080" median_ms peak_MiB
for entry in "${cases[@]}"; do
    name=${entry%%|*}
    read -r -a command <<<"${entry#*|}"
    ms=$(median_ms "${command[@]}")
    kib=$(peak_kb "${command[@]}")
    printf '%-30s %10s %12.1f\n' "$name" "$ms" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')"
done
