# Sourced by ./test, ./run and scripts/bench.sh: an X display and a persistent
# wineserver for the programs that follow, both stopped when the caller exits.
# Debian's wineserver wrapper adds -p0, so without a persistent server every
# wine call would start and stop its own (0.4-1.8 s each). Both, and Wine's
# background services (started by a first `cmd /c exit`), are started outside
# ctest with their output redirected: a service that inherits ctest's output
# pipe keeps ctest waiting after the last test. QN_WARM_UP=0 skips that first
# program (scripts/smoke-i686.sh: under a CPU emulator it costs minutes).

qn_session_start() {
    . "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
    if [ -z "${DISPLAY:-}" ] || [ "${QN_OWN_DISPLAY:-1}" = 1 ]; then
        local fifo
        fifo=$(mktemp -u)
        mkfifo "$fifo"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
        QN_XVFB_PID=$!
        local number
        read -r number <"$fifo"
        rm -f "$fifo"
        export DISPLAY=:$number
    fi
    wineserver -p >/dev/null 2>&1
    [ "${QN_WARM_UP:-1}" = 0 ] || "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 || true
    trap qn_session_stop EXIT
}

qn_session_stop() {
    wineserver -k >/dev/null 2>&1 || true
    [ -n "${QN_XVFB_PID:-}" ] && kill "$QN_XVFB_PID" 2>/dev/null || true
}
