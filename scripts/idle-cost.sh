#!/usr/bin/env bash
# On demand (not in CI): what the application costs at rest, audio running and
# the window idle. Runs the release application under a virtual display
# against a private JACK dummy server (48 kHz, 128 frames) in a home of its
# own, for each case (default rig on the amplifier page; six pedals on the
# amplifier page and on the pedal page) with the mouse outside the window, and
# prints the % of a core of each thread and of the process (CPU time from
# /proc, so other work on the machine does not count), and of the virtual
# display server, which does the drawing the window asks of it.
# Usage: idle-cost.sh [window seconds] [rounds] [application binary]
#   defaults: 40 s windows, 3 rounds, the release build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-40}"
rounds="${2:-3}"
app="${3:-build/src/QuillonPluginSuite_artefacts/Release/Standalone/Quillon Plugin Suite}"
for tool in jackd xvfb-run xdotool; do
  command -v "$tool" > /dev/null || { echo "idle-cost: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
[ -x "$app" ] || scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
exec xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/python3 scripts/idle_cost.py "$app" "$seconds" "$rounds"
