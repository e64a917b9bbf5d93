#!/usr/bin/env bash
# The programs we ship carry Authenticode signatures made with the build's
# certificate: the installer, the uninstaller as linked and the uninstaller as
# the payload archive inside the installer carries it, each with SHA-256, the
# publisher's name and the product's address. One changed byte makes a
# signed program fail verification.
#   signatures.sh INSTALLER UNINSTALLER PAYLOAD_ZIP TRUST_PEM
set -euo pipefail
installer=${1:?installer} uninstaller=${2:?uninstaller} payload=${3:?payload archive} trust=${4:?trust.pem}
osslsigncode=${QN_OSSLSIGNCODE:-osslsigncode}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# verify PROGRAM: osslsigncode's verdict; its report is left in $work/report.
verify() {
    "$osslsigncode" verify -CAfile "$trust" -in "$1" >"$work/report" 2>&1
}

expect_signed() {
    local what=$2
    verify "$1" || { cat "$work/report" >&2; fail "$what does not verify"; }
    grep -q '^Message digest algorithm *: SHA256' "$work/report" || fail "$what is not signed with SHA-256"
    grep -qx $'\tText description: 澄岚' "$work/report" || fail "$what does not name the publisher"
    grep -qx $'\tURL description: https://quillnest.chenglan.example/' "$work/report" ||
        fail "$what does not carry the product's address"
}

# expect_broken PROGRAM WHAT: a copy with the byte in the middle of the file
# changed fails verification on its digest.
expect_broken() {
    local copy=$work/changed.exe size offset byte
    cp "$1" "$copy"
    size=$(stat -c %s "$copy")
    offset=$((size / 2))
    byte=$(od -An -tu1 -j "$offset" -N1 "$copy" | tr -d ' ')
    printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$copy" bs=1 seek="$offset" conv=notrunc status=none
    cmp -s "$1" "$copy" && fail "the copy of $2 did not change"
    ! verify "$copy" || fail "$2 with byte $offset changed still verifies"
    grep -q 'Calculated message digest.*MISMATCH' "$work/report" || { cat "$work/report" >&2; fail "$2 changed: not a digest mismatch"; }
}

expect_signed "$installer" "the installer"
expect_signed "$uninstaller" "uninst.exe"

# The archive tested is the one the signed installer carries, and its
# uninst.exe is the signed program itself.
python3 - "$installer" "$payload" "$uninstaller" "$work/uninst.exe" <<'PY'
import sys, zipfile
installer, payload, uninstaller, out = sys.argv[1:]
archive = open(payload, "rb").read()
if open(installer, "rb").read().find(archive) < 0:
    sys.exit("FAIL: the installer does not carry " + payload)
with zipfile.ZipFile(payload) as z:
    unpacked = z.read("uninst.exe")
open(out, "wb").write(unpacked)
if unpacked != open(uninstaller, "rb").read():
    sys.exit("FAIL: the payload's uninst.exe is not the signed one")
PY
expect_signed "$work/uninst.exe" "the payload's uninst.exe"

expect_broken "$installer" "the installer"
expect_broken "$uninstaller" "uninst.exe"
echo "signatures: ok"
