# Sourced by every script that calls wine. Everything that talks to one prefix
# must agree on these: the wineserver socket folder follows TMPDIR, the ANSI code
# page follows the locale (zh_CN.UTF-8 gives 936), and HOME is where the prefix's
# Desktop link points, so it must be ours and not the user's.
#
# QN_TEST_ARCH says which build the tests run: i686 (the product's own
# architecture, in a 32-bit prefix) where this machine runs 32-bit programs
# natively, else x86_64 in a 64-bit prefix. Set it to override the choice.
# QN_WINE_DIR is where the prefix, its HOME and its TMPDIR live (build/ unless
# set; scripts/smoke-i686.sh keeps its 32-bit prefix apart from the tests').
_qn_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_qn_build=${BUILD_DIR:-$_qn_scripts/../build}
mkdir -p "$_qn_build"
_qn_build=$(cd "$_qn_build" && pwd)
export BUILD_DIR=$_qn_build
export QN_TEST_ARCH=${QN_TEST_ARCH:-$("$_qn_scripts/test-arch.sh")}
if [ "$QN_TEST_ARCH" = i686 ]; then
    export WINEARCH=win32
    export WINE=/usr/lib/wine/wine
    unset WINELOADER
else
    export WINEARCH=win64
    # Straight to the 64-bit loader: the generic `wine` starts the 32-bit one
    # first, which is what this machine cannot run.
    export WINE=/usr/lib/wine/wine64
    export WINELOADER=$WINE
fi
_qn_wine=${QN_WINE_DIR:-$_qn_build}
mkdir -p "$_qn_wine"
_qn_wine=$(cd "$_qn_wine" && pwd)
export WINEPREFIX=$_qn_wine/wine-$WINEARCH
# QN_WINE_DPI=144 runs on the copy of the prefix set to that display scale
# (made by scripts/wine-prefix.sh): the tests of the engine at 144 dpi.
if [ -n "${QN_WINE_DPI:-}" ] && [ "$QN_WINE_DPI" != 96 ]; then
    export WINEPREFIX=$_qn_wine/wine-$WINEARCH-dpi$QN_WINE_DPI
fi
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export LANG=zh_CN.UTF-8
export LC_ALL=zh_CN.UTF-8
export HOME=$_qn_wine/winehome
export TMPDIR=$_qn_wine/winetmp
mkdir -p "$HOME" "$TMPDIR"
unset _qn_build _qn_scripts _qn_wine
