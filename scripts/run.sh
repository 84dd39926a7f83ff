#!/usr/bin/env bash
# Installs what is missing, builds the application and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DQUILLON_BENCH=OFF
exec "build/src/QuillonPluginSuite_artefacts/Release/Standalone/Quillon Plugin Suite" "$@"
