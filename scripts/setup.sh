#!/usr/bin/env bash
# Brings a Debian 12 machine to the state the build and the tests need, then
# prepares the Wine prefix under build/. Safe to run again: every step checks
# first and does nothing when its work is already done.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}

as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Both Wines and both mingw toolchains on every machine: the product is built
# for i686, and where 32-bit code cannot run natively the tests run its x86_64
# twin under wine64. qemu-user-static and the i686 Linux compiler serve the
# thunk test and scripts/smoke-i686.sh, which execute 32-bit code through the
# emulator on such machines.
packages=(
    wine wine32:i386 wine64 python3
    g++-mingw-w64-i686-posix mingw-w64-i686-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev
    g++-i686-linux-gnu qemu-user-static
    cmake ninja-build make googletest dpkg-dev xauth clang-format osslsigncode openssl
    xvfb xdotool x11-utils imagemagick fonts-noto-cjk locales
)
# A fresh root has no sudo; a user who is not root needs it.
[ "$(id -u)" = 0 ] || command -v sudo >/dev/null || { echo "setup: run as root, or install sudo" >&2; exit 1; }

need_packages() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || return 0
    done
    return 1
}

# Source packages (libzip, Google Benchmark) come from the same Debian archive the
# machine already uses: copy its binary entries as deb-src entries.
add_source_entries() {
    local list=/etc/apt/sources.list.d/project-src.sources
    [ -f "$list" ] && return 0
    local tmp
    tmp=$(mktemp)
    {
        for f in /etc/apt/sources.list.d/*.sources; do
            [ -f "$f" ] || continue
            # Keep only stanzas signed by Debian's own archive key.
            awk 'BEGIN { RS=""; ORS="\n\n" }
                 /debian-archive-keyring/ && /(^|\n)Types:[^\n]*deb/ {
                     gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f"
        done
        if [ -f /etc/apt/sources.list ]; then
            # One-line style: turn each "deb URI suite comps" into a deb822 stanza.
            awk '$1 == "deb" { opts=""; i=2
                     if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                     printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i+1)
                     for (j = i + 2; j <= NF; j++) printf " %s", $j
                     printf "\n\n" }' /etc/apt/sources.list
        fi
    } >"$tmp"
    as_root install -m 0644 "$tmp" "$list"
    rm -f "$tmp"
    return 1
}

updated=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    as_root dpkg --add-architecture i386
    updated=1
fi
add_source_entries || updated=1
if need_packages; then
    as_root apt-get update -q
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -q --no-install-recommends "${packages[@]}"
    updated=0
elif [ "$updated" = 1 ]; then
    as_root apt-get update -q
fi

if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
    as_root sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
fi

BUILD_DIR=$build "$root/scripts/wine-prefix.sh"
