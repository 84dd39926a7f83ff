#!/usr/bin/env bash
# On demand: builds the processor tests under ThreadSanitizer and runs the
# checks where the audio thread and the message thread meet (the engine's
# threads test and the meter and controller threads tests).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLON_TSAN=ON -DQUILLON_BENCH=OFF
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build-tsan/tests/processor/quillon_core_tests --gtest_filter='EngineThreads*'
TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/quillon_dsp_tests --gtest_filter='*Thread*'
