#!/usr/bin/env bash
# Gives a program we ship its Authenticode signature (SHA-256), in place:
#   scripts/sign.sh PROGRAM SIGNING_DIR DESCRIPTION URL RELEASE_DATE
# The build runs it right after linking uninst.exe (before the payload packs
# it) and the installer. The signature's signing time is RELEASE_DATE
# (seconds since 1970), not the clock's, so that the same program signed with
# the same certificate gives the same bytes.
#
# The certificate is the publisher's when QN_SIGN_PKCS12 names a PKCS#12 file;
# QN_SIGN_PASSWORD_FILE then names a file holding its password (a final line
# break is ignored), which this script opens twice: scripts/release.sh hands
# the build such a file as /dev/fd/N, taken from its own descriptor or the
# terminal. The password is never taken from the environment or a command
# line. Without QN_SIGN_PKCS12 it is the test certificate committed in
# tests/signing/, whose key is public: every build signs the same way, and
# such a signature proves nothing to Windows.
# QN_SIGN_TIMESTAMP_URL, when set, names an RFC 3161 timestamp server (this
# needs the network); its timestamp is the time of signing, so a program
# signed with it differs from one build to the next. Without it the signature
# carries no timestamp.
#
# QN_SIGN_SIGNATURES_FROM names instead a folder of signatures made
# elsewhere, one PROGRAM_NAME.sig (DER) for each program: attached in place
# of a new signature, each must fit its program as this build made it.
# scripts/release.sh --check takes them from a published installer, so that
# a build of the same sources gives the published file byte for byte.
#
# SIGNING_DIR/trust.pem is left with what a signature made here verifies
# against: the test certificate, or the certificates of the PKCS#12 file (of
# the attached signature) followed by the system's trusted roots.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${1:?program to sign}
dir=${2:?signing folder}
description=${3:?description}
url=${4:?URL}
date=${5:?release date}
osslsigncode=${QN_OSSLSIGNCODE:-osslsigncode}
openssl=${QN_OPENSSL:-openssl}

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}

[ -z "${QN_SIGN_PASSWORD+set}" ] ||
    fail "QN_SIGN_PASSWORD is not read: name a file holding the password in QN_SIGN_PASSWORD_FILE," \
        "or hand it to scripts/release.sh (see the README's \"Building a release\")"
[[ $date =~ ^[0-9]+$ ]] || fail "the release date is not a number of seconds: $date"

system_roots=/etc/ssl/certs/ca-certificates.crt
attached=
if [ -n "${QN_SIGN_SIGNATURES_FROM:-}" ]; then
    attached=$QN_SIGN_SIGNATURES_FROM/$(basename "$program").sig
    [ -f "$attached" ] || fail "no signature to attach to $(basename "$program") in $QN_SIGN_SIGNATURES_FROM"
    certificates() { "$openssl" pkcs7 -inform DER -in "$attached" -print_certs; }
    roots=$system_roots
elif [ -n "${QN_SIGN_PKCS12:-}" ]; then
    pkcs12=$QN_SIGN_PKCS12
    [ -f "$pkcs12" ] || fail "QN_SIGN_PKCS12 names no file: $pkcs12"
    password=${QN_SIGN_PASSWORD_FILE:-}
    [ -n "$password" ] || fail "QN_SIGN_PKCS12 is set but QN_SIGN_PASSWORD_FILE is not"
    [ -r "$password" ] || fail "QN_SIGN_PASSWORD_FILE names nothing readable: $password"
    certificates() { "$openssl" pkcs12 -in "$pkcs12" -nokeys -passin "file:$password"; }
    roots=$system_roots
else
    pkcs12=$root/tests/signing/test-certificate.p12
    password=$root/tests/signing/test-certificate.password
    certificates() { "$openssl" pkcs12 -in "$pkcs12" -nokeys -passin "file:$password"; }
    roots=
fi

mkdir -p "$dir"
# Two signing steps may run at once; trust.pem is written by one at a time.
exec 9>"$dir/.lock"
flock 9
{
    certificates
    [ -z "$roots" ] || [ ! -f "$roots" ] || cat "$roots"
} >"$dir/trust.pem.new" 2>"$dir/last-sign.log" || {
    cat "$dir/last-sign.log" >&2
    fail "cannot read the certificates to sign $(basename "$program") with"
}
mv "$dir/trust.pem.new" "$dir/trust.pem"

signed=$program.signing
rm -f "$signed"
if [ -n "$attached" ]; then
    # osslsigncode checks the attached signature as it attaches it: its
    # digest must be this program's. Its certificate chain need not lead to a
    # root this machine trusts: whether the file is the published one is
    # decided by comparing the bytes. Only the digest is the program's:
    # Debian 12's osslsigncode (2.5) also marks the header's checksum field
    # MISMATCH while it attaches, and then writes the file with the right one.
    "$osslsigncode" attach-signature -sigin "$attached" -CAfile "$dir/trust.pem" -in "$program" -out "$signed" \
        >"$dir/last-sign.log" 2>&1 || true
    if grep -q 'Calculated message digest.*MISMATCH' "$dir/last-sign.log" || [ ! -f "$signed" ]; then
        cat "$dir/last-sign.log" >&2
        rm -f "$signed"
        fail "the signature in $attached does not fit $(basename "$program") as built here: the program differs"
    fi
else
    timestamp=()
    [ -z "${QN_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$QN_SIGN_TIMESTAMP_URL")
    "$osslsigncode" sign -pkcs12 "$pkcs12" -readpass "$password" -h sha256 -n "$description" -i "$url" \
        -time "$date" "${timestamp[@]}" -in "$program" -out "$signed" >"$dir/last-sign.log" 2>&1 || {
        cat "$dir/last-sign.log" >&2
        rm -f "$signed"
        fail "osslsigncode could not sign $program"
    }
fi
mv "$signed" "$program"
