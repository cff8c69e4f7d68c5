#!/bin/sh
# Fuzzes one reader of outside bytes for a bounded time (FUZZ_SECONDS, 60 by default) with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, starting from its test fixtures.
# Fails on any crash, leak, out-of-bounds read, undefined behaviour, slow input or runaway memory;
# the input that did it is kept in $FUZZ_BUILD_DIR/artifacts/.
# Usage: scripts/fuzz.sh region|playlist
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
what=${1:-}
case "$what" in
    region) seeds=$root/tests/fixtures/region max_len=65536 ;;
    playlist) seeds=$root/tests/fixtures/playlists max_len=262144 ;;
    *) echo "usage: $0 region|playlist" >&2; exit 2 ;;
esac
target=fuzz_$what
# A dictionary, where there is one, steers the fuzzer to the words the reader takes apart.
dict=$root/tests/fuzz/$what.dict

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target "$target"

# New inputs go to a scratch corpus; the seeds in the tree are only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT INT TERM
mkdir -p "$build/artifacts"

log=$build/$target.log
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$build/$target" "$corpus" "$seeds" $([ -f "$dict" ] && echo "-dict=$dict") \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "fuzz $what: FAILED (exit $status); full log: $log" >&2
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzz $what: no crash, leak or undefined behaviour in $seconds s"
