#!/usr/bin/env bash
# Builds the target libraries the programs link, zlib and libzip (and Google
# Benchmark for the benchmarks), for one mingw architecture, from Debian's own
# source packages, and installs them under build/deps/ARCH.
#   scripts/build-deps.sh i686|x86_64 [benchmark]
#
# The same way every time: each library is built from the exact Debian
# version named below (a release records these; the README's "Building a
# release" lists them), with the flags below and the toolchain file, whose
# path maps keep the source and build folders out of the objects. A library
# is built once; a rebuild finds its stamp (which names the version and the
# flags) and skips it. BUILD_DIR chooses the folder (default build/);
# QN_DEPS_SOURCES the folder the source packages are downloaded to and kept in
# (default build/deps/src): apt has checked them against Debian's signed
# index, and dpkg-source checks them against their .dsc as it unpacks them.
# BUILD_DIR/deps/ARCH/versions is left with the versions built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
arch=${1:?architecture: i686 or x86_64}
build=${BUILD_DIR:-$root/build}
deps=$build/deps
prefix=$deps/$arch
sources=${QN_DEPS_SOURCES:-$deps/src}
toolchain=$root/cmake/toolchain-$arch.cmake

zlib_version=1:1.2.13.dfsg-1+deb12u1
libzip_version=1.7.3-1
benchmark_version=1.7.1-1

fail() {
    echo "build-deps: $*" >&2
    exit 1
}

mkdir -p "$sources" "$prefix" "$deps/work"
# A library built before the toolchain file last changed is built again.
for file in "$toolchain" "$root/cmake/toolchain-mingw.cmake"; do
    for stamp in "$prefix"/.*-done; do
        if [ -f "$stamp" ] && [ "$file" -nt "$stamp" ]; then rm -f "$stamp"; fi
    done
done

fetch_source() {   # package version -> prints the unpacked source folder
    local package=$1 version=$2
    local bare=${version#*:}   # file and folder names carry no epoch
    local dsc=$sources/${package}_$bare.dsc dir=$deps/work/src/$package-$bare
    local log=$deps/work/$package-source.log
    if [ ! -f "$dsc" ] && ! (cd "$sources" && apt-get source -q --download-only "$package=$version") >"$log" 2>&1; then
        # Debian replaces a stable package's source when it ships a security
        # fix, and the old one leaves the archive. A release insists on the
        # recorded version (QN_DEPS_EXACT=1, set by scripts/release.sh); any
        # other build takes the one the archive offers now and says so.
        if [ "${QN_DEPS_EXACT:-0}" = 1 ]; then
            cat "$log" >&2
            fail "Debian's archive offers no source of $package $version: run apt-get update, or move to the" \
                "version it offers here and in the README"
        fi
        version=$(cd "$sources" && apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1)
        [ -n "$version" ] || { cat "$log" >&2; fail "Debian's archive offers no source of $package"; }
        echo "build-deps: $package ${2} is no longer offered; building $version, which the release does not record" >&2
        bare=${version#*:}
        dsc=$sources/${package}_$bare.dsc
        dir=$deps/work/src/$package-$bare
        [ -f "$dsc" ] || (cd "$sources" && apt-get source -q --download-only "$package=$version") >"$log" 2>&1 ||
            { cat "$log" >&2; fail "cannot download the source of $package $version"; }
    fi
    echo "$version" >"$deps/work/$package-version"
    if [ ! -d "$dir" ]; then
        mkdir -p "$(dirname "$dir")"
        rm -rf "$dir.new"
        dpkg-source -x "$dsc" "$dir.new" >"$log" 2>&1 || { cat "$log" >&2; fail "cannot unpack $dsc"; }
        mv "$dir.new" "$dir"
    fi
    echo "$dir"
}

cmake_configure() {   # name source-dir extra-args...: configures $deps/work/ARCH/name
    local name=$1 src=$2
    shift 2
    local work=$deps/work/$arch/$name
    rm -rf "$work"; mkdir -p "$(dirname "$work")"
    cmake -S "$src" -B "$work" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_CROSSCOMPILING_EMULATOR= -DBUILD_SHARED_LIBS=OFF "$@" >"$work.log" 2>&1 ||
        { cat "$work.log" >&2; exit 1; }
}

cmake_build() {   # name [cmake --build arguments...]
    local work=$deps/work/$arch/$1
    shift
    cmake --build "$work" "$@" >>"$work.log" 2>&1 || { tail -n 40 "$work.log" >&2; exit 1; }
}

# built NAME VERSION FLAGS: whether the stamp says NAME was built so.
built() {
    [ -f "$prefix/.$1-done" ] && [ "$(cat "$prefix/.$1-done")" = "$2 $3" ]
}
stamp() {
    printf '%s %s\n' "$2" "$3" >"$prefix/.$1-done"
}

# zlib and libzip go into the shipped program: each function and datum in a
# section of its own for the linker to drop. Neither calls back into C++
# code, so no exception unwinds through their frames: the i686 build carries
# no unwind tables for them. libzip is built for size; zlib, whose inflate
# loop is the unpacking's, at Debian's usual level.
sections="-DNDEBUG -ffunction-sections -fdata-sections"
if [ "$arch" = i686 ]; then sections="$sections -fno-asynchronous-unwind-tables"; fi
zlib_flags="-O2 $sections"
libzip_flags="-Os $sections"

if ! built zlib "$zlib_version" "$zlib_flags"; then
    src=$(fetch_source zlib "$zlib_version")
    # Only the static library: Debian's source leaves out the resource file
    # the DLL is built with. Its CMake file installs the DLL too, so the
    # library and the two headers are installed here.
    cmake_configure zlib "$src" -DCMAKE_C_FLAGS_RELEASE="$zlib_flags" -DSKIP_INSTALL_ALL=ON
    cmake_build zlib --target zlibstatic
    mkdir -p "$prefix/lib" "$prefix/include"
    install -m 0644 "$deps/work/$arch/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
    install -m 0644 "$src/zlib.h" "$deps/work/$arch/zlib/zconf.h" "$prefix/include/"
    stamp zlib "$zlib_version" "$zlib_flags"
fi

if ! built libzip "$libzip_version" "$libzip_flags"; then
    src=$(fetch_source libzip "$libzip_version")
    # Only the stored and deflate methods are needed; every optional codec,
    # crypto back end, tool, test and document is left out.
    cmake_configure libzip "$src" -DCMAKE_C_FLAGS_RELEASE="$libzip_flags" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DENABLE_ZSTD=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cmake_build libzip
    cmake_build libzip --target install
    stamp libzip "$libzip_version" "$libzip_flags"
fi

if [ "${2:-}" = benchmark ] && ! built benchmark "$benchmark_version" ""; then
    src=$(fetch_source benchmark "$benchmark_version")
    # The regex feature probes are try-runs; they cannot run while
    # cross-compiling, so their answers are given (mingw has std::regex).
    cmake_configure benchmark "$src" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
        -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DBENCHMARK_ENABLE_LTO=OFF \
        -DHAVE_STD_REGEX=ON -DRUN_HAVE_STD_REGEX=0 -DRUN_HAVE_STD_REGEX__TRYRUN_OUTPUT= \
        -DHAVE_GNU_POSIX_REGEX=OFF -DHAVE_POSIX_REGEX=OFF -DHAVE_STEADY_CLOCK=ON -DRUN_HAVE_STEADY_CLOCK=0 \
        -DHAVE_THREAD_SAFETY_ATTRIBUTES=OFF \
        -DGIT_VERSION=0.0.0   # Debian's source drops the git lookup; 0.0.0 means "use the release version"
    cmake_build benchmark
    cmake_build benchmark --target install
    stamp benchmark "$benchmark_version" ""
fi

# The versions really built: those recorded above unless the archive no longer had them.
built_version() { cat "$deps/work/$1-version" 2>/dev/null || echo "$2"; }
printf 'zlib %s\nlibzip %s\n' "$(built_version zlib "$zlib_version")" "$(built_version libzip "$libzip_version")" \
    >"$prefix/versions"
