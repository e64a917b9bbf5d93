#!/usr/bin/env bash
# Gives a program we ship its Authenticode signature (SHA-256), in place:
#   scripts/sign.sh PROGRAM SIGNING_DIR DESCRIPTION URL
# The build runs it right after linking uninst.exe (before the payload packs
# it) and the installer.
#
# The certificate is the publisher's when QN_SIGN_PKCS12 names a PKCS#12 file
# and QN_SIGN_PASSWORD holds its password. Without QN_SIGN_PKCS12 it is a
# throwaway self-signed certificate made once in SIGNING_DIR, so that every
# build signs the same way; such a signature proves nothing to Windows.
# QN_SIGN_TIMESTAMP_URL, when set, names an RFC 3161 timestamp server (this
# needs the network); without it the signature carries no timestamp.
#
# SIGNING_DIR/trust.pem is left with what a signature made here verifies
# against: the throwaway certificate, or the certificates of the PKCS#12 file
# followed by the system's trusted roots.
set -euo pipefail
program=${1:?program to sign}
dir=${2:?signing folder}
description=${3:?description}
url=${4:?URL}
osslsigncode=${QN_OSSLSIGNCODE:-osslsigncode}
openssl=${QN_OPENSSL:-openssl}

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}

mkdir -p "$dir"
# One throwaway certificate per folder, even if two signing steps run at once.
exec 9>"$dir/.lock"
flock 9

if [ -n "${QN_SIGN_PKCS12:-}" ]; then
    [ -f "$QN_SIGN_PKCS12" ] || fail "QN_SIGN_PKCS12 names no file: $QN_SIGN_PKCS12"
    [ -n "${QN_SIGN_PASSWORD+set}" ] || fail "QN_SIGN_PKCS12 is set but QN_SIGN_PASSWORD is not"
    # The password travels in the environment and a pipe, never on a command line.
    credentials=(-pkcs12 "$QN_SIGN_PKCS12" -readpass /dev/stdin)
    password() { printf '%s' "$QN_SIGN_PASSWORD"; }
    {
        "$openssl" pkcs12 -in "$QN_SIGN_PKCS12" -nokeys -passin env:QN_SIGN_PASSWORD
        [ ! -f /etc/ssl/certs/ca-certificates.crt ] || cat /etc/ssl/certs/ca-certificates.crt
    } >"$dir/trust.pem.new" || fail "cannot read the certificates of $QN_SIGN_PKCS12"
else
    key=$dir/throwaway-key.pem
    certificate=$dir/throwaway-certificate.pem
    if [ ! -f "$key" ] || [ ! -f "$certificate" ]; then
        (umask 077 && "$openssl" req -x509 -newkey rsa:3072 -nodes -sha256 -days 3650 -utf8 \
            -subj "/CN=$description (self-signed, for testing only)/O=$description" \
            -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
            -keyout "$key.new" -out "$certificate.new" 2>/dev/null) || fail "openssl could not make a certificate"
        mv "$key.new" "$key"
        mv "$certificate.new" "$certificate"
    fi
    credentials=(-certs "$certificate" -key "$key")
    password() { :; }
    cp "$certificate" "$dir/trust.pem.new"
fi
mv "$dir/trust.pem.new" "$dir/trust.pem"

timestamp=()
[ -z "${QN_SIGN_TIMESTAMP_URL:-}" ] || timestamp=(-ts "$QN_SIGN_TIMESTAMP_URL")

signed=$program.signing
rm -f "$signed"
password | "$osslsigncode" sign "${credentials[@]}" -h sha256 -n "$description" -i "$url" "${timestamp[@]}" \
    -in "$program" -out "$signed" >"$dir/last-sign.log" 2>&1 || {
    cat "$dir/last-sign.log" >&2
    rm -f "$signed"
    fail "osslsigncode could not sign $program"
}
mv "$signed" "$program"
