#!/usr/bin/env bash
# Runs the app against its local test service: installs what is missing, builds lantu and the service when
# needed, starts the service on free ports, opens lantu pointed at it (arguments go to lantu) and stops the
# service when lantu ends. The service's output, each command the app sends included and each new order's id,
# goes to the terminal; lines typed there steer the service's driver ("accept 187654321", "say 187654321 到了",
# "help", with the id the terminal printed).
# LANTU_BUILD_DIR names the build folder (build by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LANTU_BUILD_DIR:-build}

scripts/deps.sh
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target lantu localservice_program

output=$(mktemp)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -f "$output"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

"$build/tools/localservice/localservice" --http-port 0 --push-port 0 <&0 >"$output" 2>&1 &
pids+=($!)
service=$!
for _ in $(seq 100); do
    grep -q '^push channel on' "$output" && break
    if ! kill -0 "$service" 2>/dev/null; then
        cat "$output" >&2
        exit 1
    fi
    sleep 0.1
done
port() { sed -n "s/^$1 on 127\.0\.0\.1:\([0-9]*\)\$/\1/p" "$output"; }
http_port=$(port 'HTTP API')
push_port=$(port 'push channel')
if [ -z "$http_port" ] || [ -z "$push_port" ]; then
    echo "the local test service did not start" >&2
    exit 1
fi
tail -n +1 -f "$output" &
pids+=($!)

# The map comes from the same service, the position from a walk through its city, and the address book from
# a made-up sample book.
LANTU_API_HOST=127.0.0.1 LANTU_API_PORT=$http_port \
    LANTU_REGEO_HOST=127.0.0.1 LANTU_REGEO_PORT=$http_port \
    LANTU_PUSH_HOST=127.0.0.1 LANTU_PUSH_PORT=$push_port \
    LANTU_MAP_TILES="http://127.0.0.1:$http_port/tiles/{z}/{x}/{y}.png?scale={scale}" \
    LANTU_MAPSEARCH_HOST=127.0.0.1 LANTU_MAPSEARCH_PORT=$http_port \
    LANTU_LOCATION_SOURCE=${LANTU_LOCATION_SOURCE:-nmea} \
    LANTU_LOCATION_NMEA=${LANTU_LOCATION_NMEA:-$build/tools/localservice/walk.nmea} \
    LANTU_ADDRESSBOOK_FILE=${LANTU_ADDRESSBOOK_FILE-$(cd "$(dirname "$0")/.." && pwd)/tools/localservice/data/contacts.vcf} \
    "$build/lantu" "$@" &
pids+=($!)
wait "$!"
