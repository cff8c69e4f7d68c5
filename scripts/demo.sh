#!/usr/bin/env bash
# Shows the whole path from an address to a picture without a real stream at hand: makes a short
# test clip with ffmpeg, serves it on 127.0.0.1 and starts the player with its address.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" build run
command -v ffmpeg >/dev/null || "$top/scripts/setup.sh" test
cmake -S "$top" -B "$top/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVEDOVODO_TESTS=OFF >/dev/null
cmake --build "$top/build-release"

folder=$(mktemp -d)
trap 'kill "${server:-}" 2>/dev/null || true; rm -rf "$folder"' EXIT
echo "Making a 60-second test clip..."
ffmpeg -loglevel error -f lavfi -i "testsrc2=size=640x360:rate=25" -f lavfi -i "sine=frequency=440" \
       -t 60 -c:v libx264 -preset veryfast -g 25 -c:a aac -f mpegts "$folder/demo.ts"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory "$folder" "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 50); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
    sleep 0.1
done

address="http://127.0.0.1:$port/demo.ts"
echo "Playing $address"
"$top/build-release/vevedovodo" "$address"
