#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
#  1. the release build (application, tests, acceptance checks, benchmarks),
#     tests run under a virtual display;
#     the long soak against JACK (label soak) is left out: `ctest -L soak`;
#  2. the DSP library and its tests again under AddressSanitizer and
#     UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The options are given every time, so a build folder configured otherwise
# (by scripts/run.sh, or by hand) still builds every test and the benchmarks.
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DQUILLON_DSP_ONLY=OFF -DQUILLON_BENCH=ON -DQUILLON_SANITIZE=OFF -DQUILLON_TSAN=OFF
(cd build && xvfb-run -a -s "-screen 0 1280x800x24" ctest --output-on-failure -j "$jobs" -LE soak)

scripts/build.sh build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_DSP_ONLY=ON -DQUILLON_SANITIZE=ON -DQUILLON_BENCH=OFF
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs" -L dsp)
