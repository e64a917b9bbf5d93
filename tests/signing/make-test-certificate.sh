#!/usr/bin/env bash
# How test-certificate.p12 was made, once; NOT FOR RELEASE. Running this again
# makes another key, and with it other bytes in every signed build, so the
# committed file is kept instead: a fixed test certificate is what lets two
# builds be compared byte for byte. A self-signed code-signing certificate
# (3072-bit RSA, valid 2000-01-01 to 2099-12-31, so that any release date of
# a test lies inside it), its key and certificate in one PKCS#12 file with
# the password in test-certificate.password.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name="澄岚 test certificate (NOT FOR RELEASE)"
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:3072 -out "$work/key.pem"
# openssl req cannot date a certificate back; openssl ca can.
touch "$work/index.txt"
echo 01 >"$work/serial"
cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = anything
unique_subject = no
x509_extensions = codesigning
[anything]
commonName = supplied
organizationName = optional
[codesigning]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
CNF
openssl req -new -key "$work/key.pem" -utf8 -subj "/CN=$name/O=澄岚" -out "$work/request.pem"
openssl ca -batch -config "$work/ca.cnf" -selfsign -keyfile "$work/key.pem" -in "$work/request.pem" -utf8 \
    -startdate 20000101000000Z -enddate 20991231235959Z -notext -out "$work/certificate.pem"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/certificate.pem" -name "$name" \
    -passout file:test-certificate.password -out test-certificate.p12
