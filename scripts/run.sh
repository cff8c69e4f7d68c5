#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments go to the program:
#   scripts/run.sh [ADDRESS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build run
cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVEDOVODO_TESTS=OFF >/dev/null
cmake --build "$top/build-release"
exec "$top/build-release/vevedovodo" "$@"
