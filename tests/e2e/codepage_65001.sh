#!/usr/bin/env bash
# codepage.sh on a copy of the prefix whose ANSI code page is 65001, as with
# Windows' "Unicode UTF-8 for worldwide language support" option: Wine takes
# the code page from the Unix locale and ignores the registry's setting, and a
# locale with no code page of its own (hi_IN.UTF-8) gives 65001. The locale is
# compiled into this run's folder, so the machine needs only the locale
# sources (Debian's locales package).
#   codepage_65001.sh SETUP_EXE
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
locales=$(mktemp -d "${TMPDIR:-/tmp}/locale.XXXXXX")
trap 'rm -rf "$locales"' EXIT
localedef -i hi_IN -f UTF-8 "$locales/hi_IN.UTF-8" ||
    { echo "FAIL: localedef could not compile hi_IN.UTF-8" >&2; exit 1; }
CODEPAGE_LOCALE=hi_IN.UTF-8 CODEPAGE_LOCPATH=$locales CODEPAGE_EXPECT=65001 bash "$here/codepage.sh" "$@"
