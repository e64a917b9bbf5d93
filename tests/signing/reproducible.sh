#!/usr/bin/env bash
# The release is reproducible: scripts/release.sh, run twice with the test
# certificate and one release date, gives the same installer byte for byte,
# although the second run builds a copy of the sources in another folder,
# into another folder, in another locale, time zone and umask. Each run builds
# its libraries too, so nothing is shared that could hide a difference but
# the downloaded Debian source packages. Both programs verify, and their
# signing time, their PE time stamp and the payload's entry times are the
# release date. A third build checks a changed copy of the first as a user
# checks a published installer. The second build made again at another date
# must then differ from the first, and carry the new date.
#   reproducible.sh SOURCE_DIR WORK_DIR
# QN_DEPS_SOURCES names the downloaded source packages (see
# scripts/build-deps.sh); QN_OBJDUMP the objdump that reads PE files.
set -euo pipefail
source_dir=${1:?source tree} work=${2:?work folder}
date=1772357400     # 2026-03-01 09:30:00 UTC
other_date=1775835017   # 2026-04-10 15:30:17 UTC: an odd second, which a ZIP entry rounds down

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Nothing of a publisher's signing set-up may reach these builds.
unset QN_SIGN_PKCS12 QN_SIGN_PASSWORD_FILE QN_SIGN_TIMESTAMP_URL SOURCE_DATE_EPOCH
# Both builds take the same library sources, whichever Debian offers today.
export QN_DEPS_EXACT=0
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)

# The copy: every file git knows of or would add, as it is in the tree now
# (changes not yet committed included), none of the build folders.
git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1 || fail "$source_dir is not a git checkout: nothing says what to copy"
copy=$work/sources/elsewhere/quillnest
mkdir -p "$copy"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
        if [ -e "$source_dir/$file" ]; then printf '%s\0' "$file"; fi
    done | tar -C "$source_dir" --null -T - -cf - | tar -C "$copy" -xf -

first=$work/a
second=$work/another/folder/for/the/second/build
SOURCE_DATE_EPOCH=$date TZ=UTC LC_ALL=C.UTF-8 \
    "$source_dir/scripts/release.sh" --test-certificate "$first" >"$work/first.log" 2>&1 ||
    { cat "$work/first.log" >&2; fail "the first release build failed"; }
(umask 077 && SOURCE_DATE_EPOCH=$date TZ=Asia/Shanghai LC_ALL=zh_CN.UTF-8 \
    "$copy/scripts/release.sh" --test-certificate "$second") >"$work/second.log" 2>&1 ||
    { cat "$work/second.log" >&2; fail "the second release build failed"; }

# Where two builds part, named from the first file that differs on.
explain() {
    local file
    for file in deps/i686/lib/libz.a deps/i686/lib/libzip.a i686/resources/Quillnest.exe i686/resources/plugin.dll \
        i686/uninst/uninst.exe i686/resources/payload.zip Quillnest-Setup.exe; do
        if ! cmp -s "$first/$file" "$second/$file"; then
            local differences
            differences=$(cmp -l "$first/$file" "$second/$file" 2>&1 || true)
            echo "$file differs in $(wc -l <<<"$differences") bytes (offset, octal bytes); the first of them:" >&2
            head -n 8 <<<"$differences" >&2
        fi
    done
}
cmp -s "$first/Quillnest-Setup.exe" "$second/Quillnest-Setup.exe" || { explain; fail "the two installers differ"; }
cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS" || fail "the two checksum files differ"
# The checksum file names both programs and matches them.
(cd "$first" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the release"
[ "$(cut -d' ' -f3 "$first/SHA256SUMS" | tr '\n' ' ')" = "Quillnest-Setup.exe uninst.exe " ] ||
    fail "SHA256SUMS does not name the installer and uninst.exe: $(cat "$first/SHA256SUMS")"

# expect_dated FOLDER DATE: both programs verify against the test
# certificate, with DATE as their signing time and PE time stamp, and every
# entry of the payload carries DATE.
expect_dated() {
    local folder=$1 when=$2 program report headers signing stamp
    signing=$(LC_ALL=C TZ=UTC date -d "@$when" '+%b %e %H:%M:%S %Y GMT')
    stamp=$(LC_ALL=C TZ=UTC date -d "@$when" '+%a %b %e %H:%M:%S %Y')
    for program in "$folder/Quillnest-Setup.exe" "$folder/uninst.exe"; do
        report=$(osslsigncode verify -CAfile "$folder/i686/signing/trust.pem" -in "$program" 2>&1) ||
            { echo "$report" >&2; fail "$program does not verify"; }
        grep -q '^Succeeded$' <<<"$report" || { echo "$report" >&2; fail "$program: no success reported"; }
        grep -q 'test certificate (NOT FOR RELEASE)' <<<"$report" || fail "$program is not signed with the test certificate"
        grep -qx $'\tSigning time: '"$signing" <<<"$report" ||
            fail "$program: the signing time is not $signing: $(grep 'Signing time' <<<"$report")"
        headers=$(LC_ALL=C TZ=UTC "${QN_OBJDUMP:-objdump}" -p "$program")
        grep -qx $'Time/Date\t\t'"$stamp" <<<"$headers" ||
            fail "$program: the PE time stamp is not $stamp: $(grep -m1 Time/Date <<<"$headers")"
    done
    python3 - "$folder/i686/resources/payload.zip" "$when" <<'PY'
import sys, time, zipfile
path, when = sys.argv[1], int(sys.argv[2])
t = time.gmtime(when)
expected = (t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec // 2 * 2)
times = {entry.date_time for entry in zipfile.ZipFile(path).infolist()}
if times != {expected}:
    sys.exit(f"FAIL: the payload's entry times are {sorted(times)}, not {expected}")
PY
}
expect_dated "$first" "$date"

# A user's check of a published installer (release.sh --check), here of the
# first build with one byte of its code changed: the check builds the
# sources again with the published signatures attached, which must give the
# first build's bytes, and reports that the published file is not the build
# of these sources. It takes the release date from the published file.
published=$work/published/Quillnest-Setup.exe
mkdir -p "$(dirname "$published")"
cp "$first/Quillnest-Setup.exe" "$published"
offset=$((0x1000 + 64))   # in the code section: the headers, the payload and the signature stay as they are
byte=$(od -An -tu1 -j "$offset" -N1 "$published" | tr -d ' ')
printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$published" bs=1 seek="$offset" conv=notrunc status=none
cmp -s "$first/Quillnest-Setup.exe" "$published" && fail "the published copy did not change"
checked=$work/check
if "$source_dir/scripts/release.sh" --check "$published" "$checked" >"$work/check.log" 2>&1; then
    cat "$work/check.log" >&2
    fail "the check took a changed installer for the build of these sources"
fi
grep -q "is not the build of these sources" "$work/check.log" || { cat "$work/check.log" >&2; fail "the check failed otherwise"; }
cmp -s "$first/Quillnest-Setup.exe" "$checked/Quillnest-Setup.exe" ||
    { cat "$work/check.log" >&2; fail "the build with the published signatures attached is not the first build"; }

# The deliberate change: the second build again at another date, in its own
# folder as a developer would build it. Only the date changes, and the
# installer with it.
(SOURCE_DATE_EPOCH=$other_date cmake -S "$copy" -B "$second/i686" && cmake --build "$second/i686" --target setup) \
    >"$work/redated.log" 2>&1 || { tail -n 40 "$work/redated.log" >&2; fail "building at another date failed"; }
cp "$second/i686/app/Quillnest-Setup.exe" "$second/Quillnest-Setup.exe"
cp "$second/i686/uninst/uninst.exe" "$second/uninst.exe"
! cmp -s "$first/Quillnest-Setup.exe" "$second/Quillnest-Setup.exe" || fail "another release date gave the same installer"
expect_dated "$second" "$other_date"

rm -rf "$work"
echo "reproducible release: ok"
