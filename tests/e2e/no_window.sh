#!/usr/bin/env bash
# An installer whose main window cannot be created ends with exit code 0
# instead of waiting without a window, so the next start is not refused as a
# second copy. refuse-windows-probe.exe sets a global CBT hook that refuses
# every engine window of a program named Quillnest-Setup.exe, which makes the
# real CreateWindowEx of the installer fail.
#   no_window.sh SETUP_EXE
. "$(dirname "${BASH_SOURCE[0]}")/lib/common.bash"
setup=${1:?path of the installer}
probe_exe=$QN_BINARY_DIR/tests/refuse-windows-probe.exe
e2e_workdir
cp "$setup" "$E2E_DIR/Quillnest-Setup.exe"

ready=$E2E_DIR/hook-ready
stop=$E2E_DIR/hook-stop
# Wine shows the root of the Unix file system as drive Z:.
start_program "$probe_exe" "Z:${ready//\//\\}" "Z:${stop//\//\\}"
probe=$STARTED_PID
deadline=$((SECONDS + 60))
until [ -e "$ready" ]; do
    kill -0 "$probe" 2>/dev/null || fail "the probe could not set its hook"
    [ "$SECONDS" -lt "$deadline" ] || fail "the probe did not set its hook"
    sleep 0.1
done

start_program "$E2E_DIR/Quillnest-Setup.exe"
installer=$STARTED_PID
deadline=$((SECONDS + 60))
while kill -0 "$installer" 2>/dev/null; do
    [ -z "$(windows_named "^$QN_MAIN_TITLE\$")" ] || fail "the main window was created despite the hook"
    [ "$SECONDS" -lt "$deadline" ] || fail "the installer without a window did not end"
    sleep 0.1
done
wait_exit "$installer"
[ "$EXIT_CODE" = 0 ] || fail "the installer without a window ended with $EXIT_CODE"
touch "$stop"
wait_exit "$probe"
[ "$EXIT_CODE" = 0 ] || fail "the probe did not take its hook away"

# With window creation working again, the next start is not taken for a
# second copy.
start_program "$E2E_DIR/Quillnest-Setup.exe"
installer=$STARTED_PID
window=$(settled_window "^$QN_MAIN_TITLE\$")
[ -z "$(windows_named '^警告：$')" ] || fail "the next start was refused"
activate "$window" 225 170
press "$window" alt+F4
wait_exit "$installer"
[ "$EXIT_CODE" = 0 ] || fail "closing the wizard ended it with $EXIT_CODE"
echo "no_window: ok"
