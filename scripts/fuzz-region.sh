#!/bin/sh
# Fuzzes the region-file reader for a bounded time (FUZZ_SECONDS, 60 by default) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Fails on any crash, leak, out-of-bounds read,
# undefined behaviour, slow input or runaway memory; the input that did it is kept in
# $FUZZ_BUILD_DIR/artifacts/.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
seeds=$root/tests/fixtures/region

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

# New inputs go to a scratch corpus; the seeds in the tree are only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT INT TERM
mkdir -p "$build/artifacts"

log=$build/fuzz_region.log
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$build/fuzz_region" "$corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "fuzz-region: FAILED (exit $status); full log: $log" >&2
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzz-region: no crash, leak or undefined behaviour in $seconds s"
