#!/bin/sh
# Fuzzes the playlist reader for a bounded time (FUZZ_SECONDS, 60 by default) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, starting from the reader's test fixtures.
# Fails on any crash, leak, out-of-bounds read, undefined behaviour, slow input or runaway memory;
# the input that did it is kept in $FUZZ_BUILD_DIR/artifacts/.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
seeds=$root/tests/fixtures/playlists

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target fuzz_playlist

# New inputs go to a scratch corpus; the seeds in the tree are only read.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT INT TERM
mkdir -p "$build/artifacts"

# The dictionary steers the fuzzer to the tags and attributes that the reader takes apart.
dict=$corpus.dict
trap 'rm -rf "$corpus" "$dict"' EXIT INT TERM
cat >"$dict" <<'WORDS'
"#EXTM3U"
"#EXTINF:"
"#EXTGRP:"
"#EXT-X-"
"group-title="
"tvg-name="
"tvg-id="
"tvg-logo="
"http://"
"rtsp://"
"fd://"
"\x0d\x0a"
"\xef\xbb\xbf"
"\x22"
","
">>"
WORDS

log=$build/fuzz_playlist.log
status=0
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$build/fuzz_playlist" "$corpus" "$seeds" -dict="$dict" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "fuzz-playlist: FAILED (exit $status); full log: $log" >&2
    exit "$status"
fi
grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
echo "fuzz-playlist: no crash, leak or undefined behaviour in $seconds s"
