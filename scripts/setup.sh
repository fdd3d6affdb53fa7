#!/usr/bin/env bash
# Installs what the build needs (Debian packages), then configures and builds.
# Usage: scripts/setup.sh [--target NAME]... [build-dir] [extra cmake arguments...]
#   --target NAME  builds only NAME (and what it needs); may be given more than once.
#                  Without it everything is built.
# MOLVEX_JOBS: how many compilers run at once (default every core).
set -euo pipefail
cd "$(dirname "$0")/.."

targets=()
while [[ ${1:-} == --target ]]; do
    targets+=("${2:?--target needs a name}")
    shift 2
done

packages=(cmake g++ make pkg-config libsdl2-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpng-dev libjpeg62-turbo-dev libwebp-dev libimagequant-dev libgif-dev netpbm tmux xvfb xdotool x11-apps python3
          clang libclang-rt-dev time strace libfreetype-dev libfontconfig-dev fonts-dejavu-core
          libassimp-dev)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

build_dir=${1:-build}
shift || true
# A build folder made for another source folder (this one was moved or copied)
# cannot be configured again; it is configured afresh instead.
cache=$build_dir/CMakeCache.txt
if [[ -f $cache ]]; then
    made_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
    made_in=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
    if [[ $made_for != "$(pwd -P)" || $made_in != "$(cd "$build_dir" && pwd -P)" ]]; then
        echo "The build folder $build_dir was made for $made_for; configuring it afresh." >&2
        rm -rf "$cache" "$build_dir/CMakeFiles"
    fi
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j"${MOLVEX_JOBS:-$(nproc)}" ${targets[@]+--target "${targets[@]}"}
