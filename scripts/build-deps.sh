#!/usr/bin/env bash
# Builds the target libraries that Debian ships only as sources (libzip, Google
# Benchmark) for one mingw architecture, from Debian's own source packages, and
# installs them under build/deps/ARCH. zlib comes from Debian's mingw package.
# Each library is built once; a rebuild finds the stamp and skips it.
#   scripts/build-deps.sh i686|x86_64 [benchmark]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arch=${1:?architecture: i686 or x86_64}
build=${BUILD_DIR:-$root/build}
deps=$build/deps
prefix=$deps/$arch
toolchain=$root/cmake/toolchain-$arch.cmake
mkdir -p "$deps/src" "$prefix"
# A library built before the toolchain file last changed is built again.
for file in "$toolchain" "$root/cmake/toolchain-mingw.cmake"; do
    for stamp in "$prefix"/.*-done; do
        if [ -f "$stamp" ] && [ "$file" -nt "$stamp" ]; then rm -f "$stamp"; fi
    done
done

fetch_source() {   # package -> prints the unpacked source folder
    local package=$1 dir
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$package-*" | head -n 1)
    if [ -z "$dir" ]; then
        (cd "$deps/src" && apt-get source -q --download-only "$package" >/dev/null &&
            dpkg-source -x "$(ls "${package}"_*.dsc | head -n 1)" >/dev/null)
        dir=$(find "$deps/src" -maxdepth 1 -type d -name "$package-*" | head -n 1)
    fi
    [ -n "$dir" ] || { echo "build-deps: no source for $package" >&2; exit 1; }
    echo "$dir"
}

cmake_build() {   # name source-dir extra-args...
    local name=$1 src=$2
    shift 2
    local work=$deps/work/$arch/$name
    rm -rf "$work"; mkdir -p "$(dirname "$work")"
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= -DBUILD_SHARED_LIBS=OFF "$@" >"$work.log" 2>&1 ||
        { cat "$work.log" >&2; exit 1; }
    cmake --build "$work" >>"$work.log" 2>&1 && cmake --install "$work" >>"$work.log" 2>&1 ||
        { tail -n 40 "$work.log" >&2; exit 1; }
}

# libzip goes into the shipped program: built for size, each function and
# datum in a section of its own for the linker to drop. It never calls back
# into C++ code, so no exception unwinds through its frames: the i686 build
# carries no unwind tables for it. (The stamp names the flags: a library built
# with others is built again.)
libzip_flags="-Os -DNDEBUG -ffunction-sections -fdata-sections"
if [ "$arch" = i686 ]; then libzip_flags="$libzip_flags -fno-asynchronous-unwind-tables"; fi
if [ ! -f "$prefix/.libzip-size-done" ]; then
    src=$(fetch_source libzip)
    # Only the stored and deflate methods are needed; every optional codec,
    # crypto back end, tool, test and document is left out.
    cmake_build libzip "$src" -DCMAKE_C_FLAGS_RELEASE="$libzip_flags" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF \
        -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DZLIB_LIBRARY=/usr/$arch-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$arch-w64-mingw32/include
    touch "$prefix/.libzip-size-done"
fi

if [ "${2:-}" = benchmark ] && [ ! -f "$prefix/.benchmark-done" ]; then
    src=$(fetch_source benchmark)
    # The regex feature probes are try-runs; they cannot run while
    # cross-compiling, so their answers are given (mingw has std::regex).
    cmake_build benchmark "$src" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_ENABLE_LTO=OFF \
        -DHAVE_STD_REGEX=ON -DRUN_HAVE_STD_REGEX=0 -DRUN_HAVE_STD_REGEX__TRYRUN_OUTPUT= \
        -DHAVE_GNU_POSIX_REGEX=OFF -DHAVE_POSIX_REGEX=OFF -DHAVE_STEADY_CLOCK=ON -DRUN_HAVE_STEADY_CLOCK=0 \
        -DHAVE_THREAD_SAFETY_ATTRIBUTES=OFF \
        -DGIT_VERSION=0.0.0   # Debian's source drops the git lookup; 0.0.0 means "use the release version"
    touch "$prefix/.benchmark-done"
fi
