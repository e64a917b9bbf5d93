#!/usr/bin/env bash
# Starts engine-demo.exe under Wine on its own Xvfb and saves a screenshot of
# its window to docs/engine-demo.png: scripts/demo-screenshot.sh [program]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
. "$root/scripts/wine-env.sh"
program=${1:-$BUILD_DIR/$QN_TEST_ARCH/demo/engine-demo.exe}
. "$root/scripts/session.sh"
qn_session_start
"$WINE" "$program" &
demo=$!
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '^engine demo$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || { echo "demo-screenshot: the window did not appear" >&2; kill "$demo"; exit 1; }
sleep 4   # the opening effect (slower on a busy machine), and the progress bar some way along
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/engine-demo.png"
echo "demo-screenshot: ${WIDTH} x ${HEIGHT} at ($X, $Y) -> docs/engine-demo.png"
kill "$demo" 2>/dev/null || true
