#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehavior-
# Sanitizer on), replays every saved crash input, then runs each target for a
# short bounded time over its seeds and the bitmap corpus. Fails on any crash.
# Usage: scripts/fuzz.sh [seconds-per-target]   (MOLVEX_BMPSUITE: the corpus folder)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-${MOLVEX_FUZZ_SECONDS:-15}}
build=build-fuzz
targets=(headers rows color_map numbers picture_reader colour_reduction gif_writer cli_options
         model_loader)
suite=${MOLVEX_BMPSUITE:-../shared/corpus/bmpsuite}

for tool in clang clang++; do
    command -v "$tool" >/dev/null || {
        echo "fuzz.sh: $tool is not installed (scripts/setup.sh installs clang libclang-rt-dev)" >&2
        exit 1
    }
done

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMOLVEX_FUZZERS=ON -DMOLVEX_TESTS=OFF -DMOLVEX_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${MOLVEX_JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzzer}"

work=$(mktemp -d "${TMPDIR:-/tmp}/molvex-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan_suppressions.txt:print_suppressions=0

# Every saved crash input must now run clean.
for target in "${targets[@]}"; do
    crashes=(fuzz/crashes/"$target"/*)
    [ -e "${crashes[0]}" ] || continue
    echo "== replaying ${#crashes[@]} saved input(s) of $target"
    "$build/${target}_fuzzer" -runs=1 "${crashes[@]}" >"$work/replay-$target.log" 2>&1 || {
        cat "$work/replay-$target.log" >&2
        echo "fuzz.sh: a saved crash input of $target fails again" >&2
        exit 1
    }
done

# The corpus bitmaps seed the header and picture targets as they are (the picture
# target its PNG renderings too), and the row target as their row data behind the
# 8 bytes that choose the header.
corpus_seeds() {
    local target=$1 into=$2
    [ -d "$suite" ] || return 0
    case $target in
        headers) cp "$suite"/[gqb]/*.bmp "$into"/ 2>/dev/null || true ;;
        picture_reader)
            for file in "$suite"/[gqb]/*.bmp "$suite"/html/*.png; do
                [ -e "$file" ] || continue
                cp "$file" "$into/$(basename "$(dirname "$file")")-$(basename "$file")"
            done
            ;;
        rows)
            python3 - "$suite" "$into" <<'EOF'
import glob, os, struct, sys
suite, into = sys.argv[1], sys.argv[2]
codes = {1: 0, 4: 1, 8: 2}
for path in glob.glob(os.path.join(suite, "[gqb]", "*.bmp")):
    data = open(path, "rb").read()
    if len(data) < 54:
        continue
    off, = struct.unpack_from("<i", data, 10)
    width, height, _, bits, comp = struct.unpack_from("<iiHHi", data, 18)
    if bits not in codes or comp not in (0, 1) or not 0 <= off < len(data):
        continue
    head = struct.pack("<hHBBBB", max(-32768, min(width, 32767)), max(0, min(height, 65535)),
                       codes[bits], comp, 0, 1)
    name = os.path.basename(os.path.dirname(path)) + "-" + os.path.basename(path)
    open(os.path.join(into, name), "wb").write(head + data[off:])
EOF
            ;;
    esac
}

summary=()
for target in "${targets[@]}"; do
    corpus=$work/corpus-$target
    found=$work/crashes-$target
    mkdir -p "$corpus" "$found"
    cp fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
    corpus_seeds "$target" "$corpus"
    echo "== fuzzing $target for ${seconds}s"
    # A target may have a dictionary of the words its input is made of.
    dict=()
    [ -f fuzz/"$target".dict ] && dict=(-dict="$PWD/fuzz/$target.dict")
    status=0
    (cd "$found" && "$OLDPWD/$build/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 "${dict[@]}" "$corpus") >"$work/fuzz-$target.log" 2>&1 ||
        status=$?
    done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/fuzz-$target.log" | tail -1 || true)
    ran=$(grep -E '^Done [0-9]+ runs in' "$work/fuzz-$target.log" | tail -1 || true)
    summary+=("$target: ${ran:-no final count} | ${done_line}")
    if [ "$status" -ne 0 ]; then
        tail -60 "$work/fuzz-$target.log" >&2
        mkdir -p fuzz/crashes/"$target"
        cp "$found"/* fuzz/crashes/"$target"/ 2>/dev/null || true
        echo "fuzz.sh: $target found a crash; its input is saved in fuzz/crashes/$target/" >&2
        exit 1
    fi
done

echo "== fuzzing summary"
printf '  %s\n' "${summary[@]}"
echo "All fuzz targets ran clean."
