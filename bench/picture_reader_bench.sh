#!/usr/bin/env bash
# The picture reader's costs as a user meets them: molvex-hide as a whole process
# on inputs that are hard on a reader, side by side with netpbm (its converter into
# pamstereogram, which reads netpbm only) on the same files. Prints each run's
# median wall time, peak resident memory (/usr/bin/time -v) and exit status.
#   - the four PNG chunk bombs: 44 bytes, a tEXt, zTXt, iTXt or sPLT chunk that
#     claims 0x7ffffff0 bytes;
#   - an interlaced 16-bit RGB PNG of SIZE x SIZE (a few megabytes), whose even rows
#     the reader gathers in bands, against the same picture not interlaced;
#   - a depth map of 4096 x 4096 as JPEG and as lossless WebP, against PNG.
#
# Usage: bench/picture_reader_bench.sh [build-dir] [runs] [SIZE]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib/timing.bash

build=${1:-build-bench-reader}
runs=${2:-3}
size=${3:-16384}
ms_decimals=0
for tool in /usr/bin/time python3 pngtopnm jpegtopnm pamstereogram cjpeg cwebp dwebp; do
    command -v "$tool" >/dev/null || { echo "picture_reader_bench.sh: needs $tool" >&2; exit 1; }
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$build" -j6 --target molvex-hide >/dev/null
hide=$(cd "$build" && pwd)/molvex-hide

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-reader-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# PNG files written chunk by chunk: the bombs, and a picture of rows that each hold
# one colour (so that it compresses to a few megabytes), interlaced or not.
python3 - "$size" <<'EOF'
import struct, sys, zlib
size = int(sys.argv[1])
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
signature = b'\x89PNG\r\n\x1a\n'
for kind in (b'tEXt', b'zTXt', b'iTXt', b'sPLT'):
    header = chunk(b'IHDR', struct.pack('>IIBBBBB', 64, 64, 8, 0, 0, 0, 0))
    with open('bomb-%s.png' % kind.decode(), 'wb') as f:
        f.write(signature + header + struct.pack('>I', 0x7ffffff0) + kind + b'abc')
adam7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]
for name, passes, interlace in (('interlaced', adam7, 1), ('plain', [(0, 0, 1, 1)], 0)):
    packer = zlib.compressobj(9)
    data = []
    for x0, y0, dx, dy in passes:
        across = (size - x0 + dx - 1) // dx if size > x0 else 0
        for y in range(y0, size, dy) if across else ():
            v = y * 65535 // (size - 1)
            data.append(packer.compress(b'\0' + struct.pack('>HHH', v, v // 2, 65535 - v) * across))
    data.append(packer.flush())
    data = b''.join(data)
    with open('rgb16-%s.png' % name, 'wb') as f:
        f.write(signature + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 16, 2, 0, 0,
                                                        interlace)))
        for at in range(0, len(data), 1 << 20):
            f.write(chunk(b'IDAT', data[at:at + (1 << 20)]))
        f.write(chunk(b'IEND', b''))
EOF
pgmramp -ellipse 4096 4096 >depth.pgm
pnmtopng depth.pgm >depth.png
cjpeg -quality 90 depth.pgm >depth.jpg
cwebp -quiet -lossless depth.png -o depth.webp

# molvex-hide, and netpbm's converter feeding pamstereogram (the decoder it needs).
to_netpbm() {
    case $1 in
        *.jpg) echo "jpegtopnm -quiet $1" ;;
        *.webp) echo "dwebp -quiet $1 -pam -o /dev/stdout" ;;
        *) echo "pngtopnm -quiet $1" ;;
    esac
}

printf '%-24s %-14s %10s %10s %6s %10s\n' input run median_ms peak_MiB status file_KiB
row() {
    local input=$1 name=$2
    shift 2
    local status=0
    "$@" >/dev/null 2>&1 || status=$?
    local ms kib
    ms=$(median_ms sh -c '"$@" 2>/dev/null; true' sh "$@")
    kib=$(peak_kb sh -c '"$@" 2>/dev/null; true' sh "$@")
    printf '%-24s %-14s %10s %10.1f %6s %10d\n' "$input" "$name" "$ms" \
        "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$status" $(($(stat -c %s "$input") / 1024))
}
for input in bomb-tEXt.png bomb-zTXt.png bomb-iTXt.png bomb-sPLT.png rgb16-interlaced.png \
    rgb16-plain.png depth.png depth.jpg depth.webp; do
    row "$input" molvex-hide "$hide" --seed=1 "$input" dots:8 out.png
    row "$input" netpbm sh -c "$(to_netpbm "$input") | pamstereogram -randomseed=1 >out.pam"
done
