#!/usr/bin/env bash
# Sets the display scale of a Wine prefix: wine-dpi.sh PREFIX DPI. Run while
# no process of that prefix runs (no server either): the value goes straight
# into its registry file, which Wine reads as the session starts.
#
# Wine 8 has one screen and one dpi for the whole session, the LogPixels value
# each process reads as it starts. Measured on Debian 12's Wine 8.0: it reads
# HKCU\Control Panel\Desktop\LogPixels and, where that value is missing, the
# one under HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\
# Fonts (which a new prefix holds as 96); the user's value wins when both are
# there. Every process then sees that dpi whether it declares DPI awareness or
# not (only a thread that declares itself unaware gets 96), and no window is
# ever stretched.
set -euo pipefail
prefix=${1:?prefix folder}
dpi=${2:?dots per inch}
[ -s "$prefix/user.reg" ] || { echo "wine-dpi: no registry in $prefix" >&2; exit 1; }
# A second section of a key adds its values to the first as Wine loads the file.
printf '\n[Control Panel\\\\Desktop] %s\n"LogPixels"=dword:%08x\n' "$(date +%s)" "$dpi" >>"$prefix/user.reg"
