#!/usr/bin/env bash
# A DLL placed beside the programs is never loaded: "dwmapi.dll", which is no
# known DLL of the system (Windows looks for such a DLL in a program's own
# folder first), in a downloads folder beside setup.exe and in a folder beside
# uninst.exe. The prefix is told to take a dwmapi.dll found there before its
# own (WINEDLLOVERRIDES dwmapi=n,b), as Windows would. The planted DLL leaves
# a marker file beside itself when a process loads it. Each program runs until
# its window shows, past the point where it draws its skin with the system's
# dwmapi, and is then closed with exit code 0: no marker may be there.
#   planted_dll.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/wizard.bash"
setup=${1:?path of setup.exe}
uninst=${QN_UNINST:?path of uninst.exe}
planted=${QN_PLANTED_DLL:?path of the planted dwmapi.dll}
e2e_workdir
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;dwmapi=n,b"

# ------------------------------------------------------------------ setup.exe in Downloads
downloads=$E2E_DIR/Downloads
mkdir -p "$downloads"
cp "$setup" "$downloads/setup.exe"
cp "$planted" "$downloads/dwmapi.dll"
start_program "$downloads/setup.exe"
installer=$STARTED_PID
wizard=$(settled_window "^$QN_MAIN_TITLE\$" 60)
[ ! -e "$downloads/dwmapi.dll.loaded" ] || fail "setup.exe loaded the dwmapi.dll beside it"
click "$wizard" "${CLOSE[@]}"
expect_exit_zero "$installer"
[ ! -e "$downloads/dwmapi.dll.loaded" ] || fail "setup.exe loaded the dwmapi.dll beside it"

# ------------------------------------------------------------------ uninst.exe in a folder of its own
# No installation is there, so it says it has nothing to remove; its window
# and message box are up by then.
folder=$E2E_DIR/Quillnest
mkdir -p "$folder"
cp "$uninst" "$folder/uninst.exe"
cp "$planted" "$folder/dwmapi.dll"
start_program "$folder/uninst.exe"
uninstaller=$STARTED_PID
wait_for_windows "^卸载 墨舟\$" 1 60
box=$(settled_window "^卸载 墨舟\$" 60)
[ ! -e "$folder/dwmapi.dll.loaded" ] || fail "uninst.exe loaded the dwmapi.dll beside it"
eval "$(xdotool getwindowgeometry --shell "$box")"
click "$box" $((WIDTH - 75 - 8 + 35)) $((HEIGHT - 35 + 12))  # 确认
wait_exit "$uninstaller"
[ "$EXIT_CODE" = 0 ] || fail "uninst.exe ended with $EXIT_CODE"
[ ! -e "$folder/dwmapi.dll.loaded" ] || fail "uninst.exe loaded the dwmapi.dll beside it"
echo "planted_dll: ok"
