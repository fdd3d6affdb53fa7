#!/usr/bin/env bash
# How well stereograms carry their depth: molvex-hide (a picture pattern, dots:16,
# and both at --oversample=4) beside netpbm's pamstereogram (the same
# pattern through -patfile, and its own 16-grey dots) on 14 depth maps of the
# benchmark's own making, all at far 128 px and near 102 px. Each picture is read
# back by the benchmark's own grader, which knows the intended separations, and by
# molvex-decode given the same range. Prints, per map and maker, the share of
# pixels both eyes see whose separation is within 1 px of the intended one, and
# within 0.5 px.
#
# Usage: bench/quality/quality.sh [build-dir] [keep-dir]
# keep-dir, when given, keeps every map and picture (PNG) for looking at; MAKERS,
# when set, names the makers to run (default all six, as named in the table).
# QUALITY_ERRORS=FILE on the grader writes where one picture's misses lie.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
keep=${2:-}
for tool in pamstereogram pamtopnm pngtopam pnmtopng; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian package 'netpbm')" >&2; exit 1; }
done
cmake --build "$build" -j"$(( $(nproc) < 6 ? $(nproc) : 6 ))" \
    --target molvex-hide molvex-decode quality-maps quality-grade >/dev/null
bin=$(cd "$build" && pwd)

work=${keep:-$(mktemp -d "${TMPDIR:-/tmp}/molvex-quality.XXXXXX")}
mkdir -p "$work"
[ -n "$keep" ] || trap 'rm -rf "$work"' EXIT
maps=$("$bin/quality-maps" "$work")

# pamstereogram's -planes=102,128 is eye separation 256 px and depth 52/154; the
# same mu gives molvex-hide the same near separation, 102 px.
mu=0.3376623377
far=128
near=102
hide=("$bin/molvex-hide" --method=constrained --depth=$mu --seed=1 --threads=4)
makers="${MAKERS:-molvex molvex-dots16 molvex-os4 molvex-dots16-os4 pam pam-dots16}"

make_one() {  # map maker -> picture.ppm and picture.png
    local map=$1 maker=$2 out="$work/$1.$2"
    case $maker in
        molvex) "${hide[@]}" "$work/$map.pgm" "$work/pattern.ppm" "$out.png" ;;
        molvex-dots16) "${hide[@]}" --repeat=$far "$work/$map.pgm" dots:16 "$out.png" ;;
        molvex-os4) "${hide[@]}" --oversample=4 "$work/$map.pgm" "$work/pattern.ppm" "$out.png" ;;
        molvex-dots16-os4) "${hide[@]}" --oversample=4 --repeat=$far "$work/$map.pgm" dots:16 \
                               "$out.png" ;;
        pam) pamstereogram -quiet -patfile="$work/pattern.ppm" -planes=$near,$far "$work/$map.pgm" |
                 pamtopnm | pnmtopng >"$out.png" ;;
        pam-dots16) pamstereogram -quiet -grayscale -maxval=15 -randomseed=1 -planes=$near,$far \
                        "$work/$map.pgm" | pamtopnm | pnmtopng >"$out.png" ;;
    esac >/dev/null
    pngtopam "$out.png" >"$out.pnm"
}

grade_one() {  # map maker -> "own1 own05 decode1 decode05"
    local map=$1 maker=$2 out="$work/$1.$2"
    local own decoded
    own=$("$bin/quality-grade" "$out.pnm" "$work/$map.pgm" $far $mu)
    if "$bin/molvex-decode" --threads=4 --min-separation=$near --max-separation=$far \
        "$out.png" "$out.decoded.png" >/dev/null 2>&1; then
        pngtopam "$out.decoded.png" >"$out.decoded.pgm"
        decoded=$("$bin/quality-grade" --decoded "$out.decoded.pgm" "$work/$map.pgm" $far $mu \
            $far $near)
    else
        decoded="failed -"
    fi
    echo "$own $decoded"
}

run_map() {
    local map=$1 line="" maker
    for maker in $makers; do
        make_one "$map" "$maker"
        line+=" $(grade_one "$map" "$maker")"
    done
    echo "$map$line" >"$work/$map.row"
}

# A few maps at a time: the machine is shared.
running=0
for map in $maps; do
    run_map "$map" &
    running=$((running + 1))
    if [ "$running" -ge 4 ]; then wait -n; running=$((running - 1)); fi
done
wait

echo "Share of pixels within 1 px (within 0.5 px) of the intended separation;"
echo "own grader | molvex-decode, given the range $near..$far px"
printf '%-8s' map
for maker in $makers; do printf ' | %-25s' "$maker"; done
echo
for map in $maps; do
    read -r name rest <"$work/$map.row"
    printf '%-8s' "$name"
    set -- $rest
    while [ $# -ge 4 ]; do
        printf ' | %5s (%5s) %5s (%5s)' "$1" "$2" "$3" "$4"
        shift 4
    done
    echo
done
