#!/usr/bin/env bash
# Configures and builds one architecture into build/ARCH.
#   scripts/build.sh i686|x86_64 [--tests] [--bench]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arch=${1:?architecture: i686 or x86_64}
shift
tests=OFF
bench=OFF
for option in "$@"; do
    case $option in
        --tests) tests=ON ;;
        --bench) bench=ON ;;
        *) echo "build.sh: unknown option $option" >&2; exit 2 ;;
    esac
done
build=${BUILD_DIR:-$root/build}
mkdir -p "$build"
build=$(cd "$build" && pwd)
# CMake takes a toolchain's initial compiler flags only when a build folder is
# first configured: a toolchain file newer than the folder's cache starts the
# folder over (the cache is rewritten at every configure).
for toolchain in "$root/cmake/toolchain-$arch.cmake" "$root/cmake/toolchain-mingw.cmake"; do
    if [ -f "$build/$arch/CMakeCache.txt" ] && [ "$toolchain" -nt "$build/$arch/CMakeCache.txt" ]; then
        echo "build.sh: $(basename "$toolchain") changed; configuring build/$arch afresh"
        rm -rf "${build:?}/$arch"
    fi
done
"$root/scripts/build-deps.sh" "$arch" $([ "$bench" = ON ] && echo benchmark)
cmake -S "$root" -B "$build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch.cmake" \
    -DQN_DEPS_PREFIX="$build/deps/$arch" -DQN_BUILD_TESTS=$tests -DQN_BUILD_BENCH=$bench >/dev/null
cmake --build "$build/$arch"
