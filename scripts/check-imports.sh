#!/usr/bin/env bash
# Fails when a program imports a DLL statically that Windows could look for
# in the program's own folder first. Only the system's known DLLs are
# resolved from the system folder whatever lies beside the program; the list
# below holds those that every supported version (7 to 11) has among its
# known DLLs (ntdll.dll is always the system's). Everything else (dwmapi,
# gdiplus, comctl32...) must be delay-loaded: the programs restrict the DLL
# search to the system folder before anything loads it.
#   check-imports.sh OBJDUMP PROGRAM...
set -euo pipefail
objdump=${1:?objdump of the target toolchain}
shift
allowed=" advapi32 clbcatq comdlg32 difxapi gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz nsi ntdll ole32
oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32 "
allowed=${allowed//$'\n'/ }
status=0
for program in "$@"; do
    # Only the import table: delay-loaded DLLs are listed apart.
    dlls=$("$objdump" -p "$program" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sed 's/\.dll$//')
    [ -n "$dlls" ] || { echo "$program: no import table found" >&2; status=1; continue; }
    for dll in $dlls; do
        if [[ $allowed != *" $dll "* ]]; then
            echo "$(basename "$program") imports $dll.dll statically; it is no known DLL: delay-load it" >&2
            status=1
        fi
    done
done
[ "$status" = 0 ] && echo "imports: only known DLLs"
exit "$status"
