#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test:
# unit and end-to-end tests, the unit tests and a whole session of the program again under
# AddressSanitizer and UndefinedBehaviorSanitizer (and the session under LeakSanitizer), and a
# bounded fuzzing run of the region file loader and of the playlist reader.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh" build run test

echo "== format"
files=$(cd "$top" && git ls-files '*.cpp' '*.h')
(cd "$top" && clang-format --dry-run --Werror $files)

echo "== build"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEVEDOVODO_WERROR=ON >/dev/null
cmake --build "$top/build" -j "$jobs"

echo "== unit and end-to-end tests"
(cd "$top/build" && ctest --output-on-failure --timeout 600)

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVEVEDOVODO_WERROR=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DVEVEDOVODO_SANITIZE=address,undefined >/dev/null
cmake --build "$top/build-asan" -j "$jobs" --target unit_tests vevedovodo
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0" \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -L unit --timeout 600)

echo "== the program under AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer"
(cd "$top/tests/e2e" && VEVEDOVODO_BUILD_DIR="$top/build-asan" \
    timeout 600 /usr/bin/python3 sanitized_run.py)

echo "== fuzzing the region file loader"
"$top/scripts/fuzz.sh" region

echo "== fuzzing the playlist reader"
"$top/scripts/fuzz.sh" playlist
