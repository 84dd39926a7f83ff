#!/usr/bin/env bash
# On demand (not in CI): the application side by side with the Linux peer
# (Debian's guitarix) on a private JACK dummy server. Each program runs alone
# in the graph with a tone client, in alternating windows (tone only, the
# peer, our comparable rig, our heaviest rig), for a few rounds per sample
# rate; prints JACK's DSP load of every window and the medians of the
# per-round ratios to the peer's.
# Usage: compare-peer.sh [rounds] [window seconds] [rates...]
#   defaults: 3 rounds, 15 s windows, 48000 and 96000 Hz (periods of 128).
# Installs guitarix and python3-jack-client from Debian when they are
# missing; builds the application when it is not built.
set -euo pipefail
cd "$(dirname "$0")/.."

need=()
command -v guitarix > /dev/null || need+=(guitarix)
command -v jackd > /dev/null || need+=(jackd2)
command -v xvfb-run > /dev/null || need+=(xvfb)
/usr/bin/python3 -c 'import jack, numpy' 2> /dev/null || need+=(python3-jack-client python3-numpy)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing ${need[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi

app="build/src/QuillonPluginSuite_artefacts/Release/Standalone/Quillon Plugin Suite"
if [ ! -x "$app" ]; then
  scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
fi

exec /usr/bin/python3 scripts/compare_peer.py "$app" "$@"
