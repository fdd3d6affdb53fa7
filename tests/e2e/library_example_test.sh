#!/usr/bin/env bash
# The toolkit as another project gets it: `cmake --install` into a fresh prefix, then
# examples/library built against that copy alone (find_package(molvex), and again
# through pkg-config), run, and its stereogram decoded back by the installed
# molvex-decode: the sphere it hides is nearer at its centre than the ground around.
# Usage: tests/e2e/library_example_test.sh BUILD-DIR

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
e2e_begin "$@"
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$WORK/prefix

cmake --install "$build" --prefix "$prefix" >"$WORK/install.log" ||
    e2e_fail "cmake --install failed: $(tail -5 "$WORK/install.log")"
for file in bin/molvex-hide bin/molvex-decode bin/molvex-animate bin/molvex-pair bin/molvex-depth \
    share/man/man1/molvex-hide.1 share/man/man1/molvex-decode.1 share/man/man1/molvex-animate.1 \
    share/man/man1/molvex-pair.1 share/man/man1/molvex-depth.1 include/molvex/depth/depth_source.h \
    include/molvex/stereo/constrained_synthesis.h include/molvex/image/picture_writers.h \
    include/molvex/base/colour.h lib/libmolvex_toolkit.a lib/libmolvex_base.a \
    lib/cmake/molvex/molvexConfig.cmake lib/pkgconfig/molvex.pc; do
    [[ -s $prefix/$file ]] || e2e_fail "the install lacks $file"
done
grep -qF -- '\-\-palette' "$prefix/share/man/man1/molvex-hide.1" ||
    e2e_fail "molvex-hide's manual page lacks its options"
# Nothing of the program goes with the toolkit, and no installed header asks for it.
for folder in engine bitmap palette generators ui platform; do
    [[ ! -e $prefix/include/molvex/$folder ]] || e2e_fail "the install holds $folder/"
done
if grep -rEn '#include "(engine|bitmap|palette|generators|ui|platform)/' "$prefix/include"; then
    e2e_fail "an installed header includes the program's own"
fi
e2e_pass "the tools, their manual pages, the headers, the library and its package files are installed"

# Each installed header can be included on its own, with nothing but the flags the
# install's pkg-config file gives (its include folder, and those of the libraries it
# asks for, such as FreeType's).
PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export PKG_CONFIG_PATH
read -r -a cflags <<<"$(pkg-config --cflags molvex)"
(cd "$prefix/include/molvex" && find base image stereo depth -name '*.h' | sort) >"$WORK/headers"
while read -r header; do
    echo "#include \"$header\"" | g++ "${cflags[@]}" -fsyntax-only -x c++ - 2>>"$WORK/headers.log" ||
        e2e_fail "$header cannot be included on its own"
done <"$WORK/headers"
e2e_pass "each of the $(wc -l <"$WORK/headers") installed headers can be included on its own"

# The example sees the installed copy and nothing of the source tree.
cmake -S "$source_dir/examples/library" -B "$WORK/example" -DCMAKE_PREFIX_PATH="$prefix" \
    >"$WORK/example.log" 2>&1 || e2e_fail "configuring the example failed: $(cat "$WORK/example.log")"
cmake --build "$WORK/example" -j2 >>"$WORK/example.log" 2>&1 ||
    e2e_fail "building the example failed: $(tail -20 "$WORK/example.log")"
(cd "$WORK" && ./example/sphere_stereogram sphere.png) >"$WORK/run.log" 2>&1 ||
    e2e_fail "the example did not exit 0: $(cat "$WORK/run.log")"
e2e_pass "examples/library builds with find_package(molvex) and exits 0"

# shellcheck disable=SC2046 # the flags are words
g++ -o "$WORK/sphere_pc" "$source_dir/examples/library/sphere_stereogram.cpp" \
    $(pkg-config --cflags --libs molvex) 2>"$WORK/pc.log" ||
    e2e_fail "building the example through pkg-config failed: $(tail -20 "$WORK/pc.log")"
(cd "$WORK" && ./sphere_pc sphere_pc.png >/dev/null) || e2e_fail "the pkg-config build did not exit 0"
cmp -s "$WORK/sphere.png" "$WORK/sphere_pc.png" || e2e_fail "the two builds made different pictures"
e2e_pass "the same program builds through pkg-config (molvex.pc) and makes the same picture"

"$prefix/bin/molvex-decode" "$WORK/sphere.png" "$WORK/depth.png" >"$WORK/decode.log" 2>&1 ||
    e2e_fail "the installed molvex-decode failed: $(cat "$WORK/decode.log")"
pngtopnm "$WORK/depth.png" >"$WORK/depth.pgm"
python3 - "$WORK/depth.pgm" <<'PY' || e2e_fail "the decoded depth is no sphere"
import sys
data = open(sys.argv[1], "rb").read()
fields = data.split(maxsplit=4)  # P5 width height maxval pixels
width, height = int(fields[1]), int(fields[2])
pixels = fields[4][-width * height:]
grey = lambda x, y: pixels[y * width + x]
centre, rim, ground = grey(width // 2, height // 2), grey(width // 2 + 120, height // 2), grey(20, 20)
print(f"decoded grey: centre {centre}, near the rim {rim}, ground {ground}")
sys.exit(0 if centre > rim > ground else 1)
PY
e2e_pass "the installed molvex-decode finds the sphere the example hid"
