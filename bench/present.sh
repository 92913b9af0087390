#!/usr/bin/env bash
# The present benchmark on both displays: the headless back end, then the
# SDL back end in a window on a virtual X display (Xvfb, 1280 x 1024 at 24
# bits), when Xvfb is installed. Usage: bench/present.sh BUILD
set -euo pipefail
build=${1:-build}
bin="$build/bench/bench_present"
echo "present: headless"
VELMOR_HEADLESS=1 "$bin"
if ! command -v Xvfb >/dev/null; then
  echo "present: no Xvfb here, the SDL display is not measured"
  exit 0
fi
# Xvfb picks a free display number and writes it back through a pipe.
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
read -r -t 10 display <&3 || { echo "ERROR: Xvfb did not start." >&2; exit 1; }
echo "present: SDL on Xvfb :$display"
DISPLAY=":$display" VELMOR_WINDOWED=1 "$bin"
