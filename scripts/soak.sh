#!/usr/bin/env bash
# The soak: an hour of playback with a channel switch every 10 s between streams on 127.0.0.1,
# some of which fail; prints memory at the start and the end, the switches, the failures shown
# and the crashes. Not part of scripts/test.sh.
# Usage: scripts/soak.sh [SECONDS [INTERVAL]]   (defaults 3600 and 10)
#        scripts/soak.sh --outages [SECONDS [EVERY [OUTAGE]]]   (defaults 1800, 60 and 3): one
#        channel, never touched, whose server breaks for OUTAGE seconds every EVERY seconds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-soak"
"$top/scripts/setup.sh" build run test

echo "== build (Release, $build)"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVEDOVODO_WERROR=ON \
      -DVEVEDOVODO_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target vevedovodo

echo "== soak (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
cd "$top/tests/e2e"
if [ "${1:-}" = "--outages" ]; then
    shift
    VEVEDOVODO_BUILD_DIR="$build" exec /usr/bin/python3 soak.py --outages "$@"
fi
VEVEDOVODO_BUILD_DIR="$build" exec /usr/bin/python3 soak.py "${1:-3600}" "${2:-10}"
