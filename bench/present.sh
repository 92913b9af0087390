#!/usr/bin/env bash
# The present benchmark on both displays: the headless back end, then the
# SDL back end in a window on a virtual X display (Xvfb), when Xvfb is
# installed: on a desktop of 1920 x 1200 the 1280 x 1024 screen fits and
# goes to the window's surface rectangle by rectangle; on one of 1280 x 1024
# the window is scaled and goes through the renderer.
# Usage: bench/present.sh BUILD
set -euo pipefail
build=${1:-build}
bin="$build/bench/bench_present"
echo "present: headless"
VELMOR_HEADLESS=1 "$bin"
if ! command -v Xvfb >/dev/null; then
  echo "present: no Xvfb here, the SDL display is not measured"
  exit 0
fi
xvfb=
trap 'if [ -n "$xvfb" ]; then kill $xvfb 2>/dev/null || true; fi' EXIT
for desktop in 1920x1200 1280x1024; do
  # Xvfb picks a free display number and writes it back through a pipe.
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${desktop}x24" -nolisten tcp 2>/dev/null)
  xvfb=$!
  read -r -t 10 display <&3 || { echo "ERROR: Xvfb did not start." >&2; exit 1; }
  echo "present: SDL on Xvfb :$display, desktop $desktop"
  DISPLAY=":$display" VELMOR_WINDOWED=1 "$bin"
  kill $xvfb 2>/dev/null || true
  wait $xvfb 2>/dev/null || true
  xvfb=
  exec 3<&-
done
