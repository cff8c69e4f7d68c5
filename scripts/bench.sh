#!/usr/bin/env bash
# Measures the program beside mpv (and VLC for start-up) on a private X desktop with test streams
# on 127.0.0.1, prints the table of medians and writes it into docs/performance.md.
# Usage: scripts/bench.sh   (BENCH_RUNS=N for more or fewer runs per figure; 10 by default)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-bench"
"$top/scripts/setup.sh" build run bench

echo "== build (Release, $build)"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVEDOVODO_WERROR=ON \
      -DVEVEDOVODO_BENCH=ON >/dev/null
# Only what the bench runs: the program, the probe and the drag source that drops files.
cmake --build "$build" -j 2 --target vevedovodo probe bare_window drag_source_helper

echo "== measuring (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
VEVEDOVODO_BUILD_DIR="$build" /usr/bin/python3 "$top/bench/bench.py" | tee "$build/bench-table.txt"
VEVEDOVODO_BUILD_DIR="$build" /usr/bin/python3 "$top/bench/report.py" "$top/docs/performance.md"
echo "== docs/performance.md updated"
