#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (folder build-fuzz/) and runs
# each for a while on all cores. On demand only: the test command replays the
# corpora and regression inputs without fuzzing.
#
#   [FUZZ_JOBS=n] scripts/fuzz.sh [seconds per target, default 600] [target names...]
#
# New inputs go to build-fuzz/corpus/<name>/ (the seeds in tests/fuzz/corpus/
# are left as they are); a finding is written to build-fuzz/findings/<name>/,
# which the next run of that target empties first.
# Copy a finding into tests/fuzz/regressions/<name>/ once it is mended.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
jobs=${FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLON_FUZZ=ON -DQUILLON_BENCH=OFF >/dev/null

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    names+=("${n%_fuzz}")
  done
fi
targets=()
for n in "${names[@]}"; do targets+=("${n}_fuzz"); done
cmake --build build-fuzz -j "$(( jobs > 3 ? 3 : jobs ))" --target "${targets[@]}"

status=0
for n in "${names[@]}"; do
  corpus=build-fuzz/corpus/$n
  findings=build-fuzz/findings/$n
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  echo "== $n: $seconds s on $jobs workers"
  set +e
  (cd "$findings" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "../../tests/fuzz/${n}_fuzz" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
      -max_len=65536 -rss_limit_mb=4096 -timeout=10 -print_final_stats=1 \
      "../../corpus/$n" "../../../tests/fuzz/corpus/$n" "../../../tests/fuzz/regressions/$n" \
      >"../$n.log" 2>&1)
  result=$?
  set -e
  execs=$(grep -h "stat::number_of_executed_units" "$findings"/fuzz-*.log 2>/dev/null | awk '{s += $2} END {print s + 0}')
  crashes=$(find "$findings" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \) | wc -l)
  echo "   executions: $execs, findings: $crashes (log: build-fuzz/findings/$n.log, build-fuzz/findings/$n/fuzz-*.log)"
  if [ "$result" -ne 0 ] || [ "$crashes" -ne 0 ]; then status=1; fi
done
exit $status
