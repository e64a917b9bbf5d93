#!/usr/bin/env bash
# Builds the i686 release from a clean folder and prints its checksums:
#   scripts/release.sh [--test-certificate] [--password-fd N] [FOLDER]
#
# FOLDER (default build/release) is emptied, and zlib, libzip and the shipped
# programs are built in it afresh: nothing is taken from another build but
# the Debian source packages scripts/build-deps.sh downloads (kept in
# QN_DEPS_SOURCES, default build/deps/src). It is left with:
#   Quillnest-Setup.exe  the installer
#   uninst.exe           the uninstaller, as the installer's payload carries it
#   SHA256SUMS           the SHA-256 of both, as `sha256sum -c` reads it
#   BUILDINFO            what went in: commit, release date, certificate, and
#                        the versions of the libraries and of the tools
# The same sources, certificate and release date give the same bytes, in any
# folder, locale and time zone.
#
# The release date is SOURCE_DATE_EPOCH when set, else the date of the last
# commit. The certificate is the publisher's PKCS#12 file, named by
# QN_SIGN_PKCS12; its password is read once, from file descriptor N
# (--password-fd N), else from the file QN_SIGN_PASSWORD_FILE names, else from
# the terminal, and reaches the signing steps as a file that has no name (see
# below). --test-certificate signs with the committed test certificate
# instead (tests/signing/, NOT FOR RELEASE), for checking that the build is
# reproducible. QN_SIGN_TIMESTAMP_URL adds an RFC 3161 timestamp, which makes
# the release differ from one build to the next.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
    echo "release.sh: $*" >&2
    exit 1
}
usage() {
    echo "usage: scripts/release.sh [--test-certificate] [--password-fd N] [FOLDER]" >&2
    exit 2
}

test_certificate=no
password_fd=
folder=
while [ $# -gt 0 ]; do
    case $1 in
        --test-certificate) test_certificate=yes ;;
        --password-fd)
            [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage
            password_fd=$2
            shift
            ;;
        -*) usage ;;
        *)
            [ -z "$folder" ] || usage
            folder=$1
            ;;
    esac
    shift
done
build=${BUILD_DIR:-$root/build}
folder=${folder:-$build/release}
export QN_DEPS_SOURCES=${QN_DEPS_SOURCES:-$build/deps/src}

[ -z "${QN_SIGN_PASSWORD+set}" ] ||
    fail "QN_SIGN_PASSWORD is not read: hand the password on a file descriptor (--password-fd), in a file" \
        "(QN_SIGN_PASSWORD_FILE) or at the terminal"

# The password, read once, is handed to the build as a file without a name:
# made where memory backs the file system (/dev/shm), removed at once, and
# kept open on a descriptor the build inherits, through which each signing
# step opens it afresh from its start (/dev/fd/N). It goes away when this
# script ends, however it ends, and is never in an environment or on a
# command line.
hand_over_password() {
    local password=$1 store=${TMPDIR:-/tmp} file fd
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then store=/dev/shm; fi
    file=$(mktemp -p "$store" quillnest-signing.XXXXXX)
    exec {fd}<>"$file"
    rm -f "$file"
    printf '%s\n' "$password" >&"$fd"
    export QN_SIGN_PASSWORD_FILE=/dev/fd/$fd
}

if [ "$test_certificate" = yes ]; then
    [ -z "${QN_SIGN_PKCS12:-}" ] || fail "--test-certificate and QN_SIGN_PKCS12 both given: choose one"
    [ -z "$password_fd" ] || fail "--password-fd is for the publisher's certificate"
    unset QN_SIGN_PASSWORD_FILE
    certificate="the test certificate (tests/signing/, NOT FOR RELEASE)"
else
    [ -n "${QN_SIGN_PKCS12:-}" ] ||
        fail "a release is signed with the publisher's certificate: name its PKCS#12 file in QN_SIGN_PKCS12" \
            "(or check the build with --test-certificate)"
    [ -f "$QN_SIGN_PKCS12" ] || fail "QN_SIGN_PKCS12 names no file: $QN_SIGN_PKCS12"
    QN_SIGN_PKCS12=$(realpath "$QN_SIGN_PKCS12")
    export QN_SIGN_PKCS12
    password=
    if [ -n "$password_fd" ]; then
        { IFS= read -r password <&"$password_fd" || [ -n "$password" ]; } 2>/dev/null ||
            fail "nothing to read on file descriptor $password_fd"
        eval "exec $password_fd<&-"
    elif [ -n "${QN_SIGN_PASSWORD_FILE:-}" ]; then
        { IFS= read -r password <"$QN_SIGN_PASSWORD_FILE" || [ -n "$password" ]; } ||
            fail "cannot read the password from $QN_SIGN_PASSWORD_FILE"
    elif [ -t 0 ]; then
        IFS= read -r -s -p "Password of $QN_SIGN_PKCS12: " password
        echo >&2
    else
        fail "no password for $QN_SIGN_PKCS12: use --password-fd N, QN_SIGN_PASSWORD_FILE or a terminal"
    fi
    hand_over_password "$password"
    unset password
    openssl pkcs12 -in "$QN_SIGN_PKCS12" -noout -passin "file:$QN_SIGN_PASSWORD_FILE" 2>/dev/null ||
        fail "the password does not open $QN_SIGN_PKCS12"
    certificate="the publisher's ($QN_SIGN_PKCS12)"
fi

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null) ||
        fail "no SOURCE_DATE_EPOCH, and no commit to take the release date from"
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || fail "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH"
export SOURCE_DATE_EPOCH
commit=$(git -C "$root" rev-parse HEAD 2>/dev/null || echo "unknown (not a git checkout)")
if [ -n "$(git -C "$root" status --porcelain 2>/dev/null)" ]; then
    commit="$commit, with changes not committed"
    echo "release.sh: the source tree has changes not committed: this is not a build of the commit alone" >&2
fi

# Only a folder this script made is emptied.
if [ -e "$folder" ] && [ ! -f "$folder/.release-folder" ] && [ -n "$(ls -A "$folder" 2>/dev/null)" ]; then
    fail "$folder is not empty and was not made by release.sh: not removing it"
fi
rm -rf "$folder"
mkdir -p "$folder"
touch "$folder/.release-folder"
folder=$(cd "$folder" && pwd)

BUILD_DIR=$folder "$root/scripts/build-deps.sh" i686
cmake -S "$root" -B "$folder/i686" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQN_DEPS_PREFIX="$folder/deps/i686" -DQN_BUILD_TESTS=OFF -DQN_BUILD_BENCH=OFF \
    >"$folder/configure.log" 2>&1 || { cat "$folder/configure.log" >&2; fail "cannot configure the build"; }
cmake --build "$folder/i686" --target setup >"$folder/build.log" 2>&1 ||
    { tail -n 40 "$folder/build.log" >&2; fail "the build failed (all of it in $folder/build.log)"; }

cp "$folder/i686/app/Quillnest-Setup.exe" "$folder/Quillnest-Setup.exe"
# The uninstaller as the payload carries it, which must be the signed program.
python3 - "$folder/Quillnest-Setup.exe" "$folder/i686/resources/payload.zip" "$folder/i686/uninst/uninst.exe" \
    "$folder/uninst.exe" <<'PY'
import sys, zipfile
installer, payload, signed, out = sys.argv[1:]
if open(installer, "rb").read().find(open(payload, "rb").read()) < 0:
    sys.exit("release.sh: the installer does not carry " + payload)
with zipfile.ZipFile(payload) as archive:
    carried = archive.read("uninst.exe")
if carried != open(signed, "rb").read():
    sys.exit("release.sh: the payload's uninst.exe is not the signed one")
open(out, "wb").write(carried)
PY
(cd "$folder" && sha256sum Quillnest-Setup.exe uninst.exe >SHA256SUMS)

{
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/i686/CMakeCache.txt")
    echo "Quillnest $version, i686"
    echo "commit: $commit"
    echo "release date: $SOURCE_DATE_EPOCH ($(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') UTC)"
    echo "certificate: $certificate"
    echo "timestamp server: ${QN_SIGN_TIMESTAMP_URL:-none}"
    sed 's/^/library: /' "$folder/deps/i686/versions"
    # Every package whose version can change the bytes: the compilers, the
    # linker and the runtime, the signer and its OpenSSL, Python and the zlib
    # it deflates the payload with, CMake and Ninja.
    host=$(dpkg --print-architecture)
    dpkg-query -W -f='tool: ${Package} ${Version}\n' gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix \
        binutils-mingw-w64-i686 mingw-w64-i686-dev osslsigncode "libssl3:$host" python3 "zlib1g:$host" cmake ninja-build
} >"$folder/BUILDINFO"

if [ -n "${QN_SIGN_TIMESTAMP_URL:-}" ]; then
    echo "release.sh: signed with a timestamp from $QN_SIGN_TIMESTAMP_URL: another build will not give the same bytes" >&2
fi
echo "release in $folder, signed with $certificate:"
cat "$folder/SHA256SUMS"
