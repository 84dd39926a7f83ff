#!/usr/bin/env bash
# Installs what is missing, builds the application (nothing else) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLON_DSP_ONLY=OFF
cmake --build build -j "$jobs" --target QuillonPluginSuite_Standalone
exec "build/src/QuillonPluginSuite_artefacts/Release/Standalone/Quillon Plugin Suite" "$@"
