#!/usr/bin/env bash
# Builds the i686 release from a clean folder and prints its checksums:
#   scripts/release.sh [--test-certificate | --password-fd N] [FOLDER]
# or checks a published installer against these sources:
#   scripts/release.sh --check PUBLISHED_INSTALLER [FOLDER]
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
#
# --check builds the same way, but instead of signing it attaches the two
# signatures of the published installer (its own, and that of the uninst.exe
# its payload carries; scripts/sign.sh), so that no key is needed and the
# build must give the published file byte for byte; it says whether it does,
# and fails where it does not. Its release date, unless SOURCE_DATE_EPOCH
# says otherwise, is the published installer's PE time stamp.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

fail() {
    echo "release.sh: $*" >&2
    exit 1
}
usage() {
    echo "usage: scripts/release.sh [--test-certificate | --password-fd N] [FOLDER]" >&2
    echo "       scripts/release.sh --check PUBLISHED_INSTALLER [FOLDER]" >&2
    exit 2
}

test_certificate=no
password_fd=
published=
folder=
while [ $# -gt 0 ]; do
    case $1 in
        --test-certificate) test_certificate=yes ;;
        --check)
            [ $# -ge 2 ] || usage
            published=$2
            shift
            ;;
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
# A release is built from the library sources the README records, or not at
# all (QN_DEPS_EXACT=0, as the reproducibility test sets it, accepts what
# Debian's archive offers now: the test compares two builds of this machine).
export QN_DEPS_EXACT=${QN_DEPS_EXACT:-1}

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

if [ -n "$published" ]; then
    [ "$test_certificate" = no ] && [ -z "$password_fd" ] || fail "--check signs nothing: it takes no certificate"
    [ -f "$published" ] || fail "no published installer at $published"
    published=$(realpath "$published")
    unset QN_SIGN_PKCS12 QN_SIGN_PASSWORD_FILE QN_SIGN_TIMESTAMP_URL
    certificate="the signatures of $published"
    if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
        SOURCE_DATE_EPOCH=$(python3 - "$published" <<'PY'
import struct, sys
image = open(sys.argv[1], "rb").read()
header = struct.unpack_from("<I", image, 0x3C)[0]
if image[:2] != b"MZ" or image[header:header + 4] != b"PE\0\0":
    sys.exit(sys.argv[1] + " is not a Windows program")
print(struct.unpack_from("<I", image, header + 8)[0])
PY
        ) || fail "cannot read the release date from $published"
        echo "release.sh: the release date, from the published installer: $SOURCE_DATE_EPOCH" >&2
    fi
elif [ "$test_certificate" = yes ]; then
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

if [ -n "$published" ]; then
    # The two signatures to attach, as scripts/sign.sh takes them.
    mkdir "$folder/published"
    osslsigncode extract-signature -in "$published" -out "$folder/published/Quillnest-Setup.exe.sig" \
        >"$folder/published/extract.log" 2>&1 || { cat "$folder/published/extract.log" >&2; fail "$published carries no signature"; }
    python3 - "$published" "$folder/published/uninst.exe" <<'PY' || fail "cannot find the payload in $published"
import io, struct, sys, zipfile
image = open(sys.argv[1], "rb").read()
# The payload archive lies whole in the image: it starts with the local header of
# its first entry, Quillnest.exe, and ends with an end record that finds its
# central directory at the offset it names from that start.
start = 0
while True:
    start = image.find(b"PK\3\4", start)
    if start < 0:
        sys.exit("no payload archive")
    name_length = struct.unpack_from("<H", image, start + 26)[0]
    if image[start + 30:start + 30 + name_length] == b"Quillnest.exe":
        break
    start += 4
end = start
while True:
    end = image.find(b"PK\5\6", end)
    if end < 0:
        sys.exit("no end of the payload archive")
    size, offset, comment = struct.unpack_from("<IIH", image, end + 12)
    if start + offset + size == end and comment == 0:
        break
    end += 4
with zipfile.ZipFile(io.BytesIO(image[start:end + 22])) as archive:
    open(sys.argv[2], "wb").write(archive.read("uninst.exe"))
PY
    osslsigncode extract-signature -in "$folder/published/uninst.exe" -out "$folder/published/uninst.exe.sig" \
        >"$folder/published/extract.log" 2>&1 ||
        { cat "$folder/published/extract.log" >&2; fail "the uninst.exe of $published carries no signature"; }
    export QN_SIGN_SIGNATURES_FROM=$folder/published
fi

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
if [ -n "$published" ]; then
    if cmp -s "$published" "$folder/Quillnest-Setup.exe"; then
        echo "$published is the build of these sources, byte for byte"
    else
        echo "release.sh: $published is not the build of these sources: $(cmp "$published" "$folder/Quillnest-Setup.exe" 2>&1 | head -n 1)" >&2
        exit 1
    fi
fi
