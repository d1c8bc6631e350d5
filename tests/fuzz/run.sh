#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a bounded time: the push framer, the
# push messages through the push session into a store, the service's replies, the map search's replies,
# the voice files (AMR, 3GP, WAV and CAF bytes), property lists (and the replies stored as one), vCards,
# the URLs handed to the app, the replies the screens read (system messages, the driver's position, the
# advertisements, the update check, the home ticker, nearby taxis, publications), the replies the app
# keeps in its preferences and files, the sign-in results and the session check into the session store,
# the wallet payment (the service's payment order, the gateway's answer, the wallet's result) and the
# running app's hand-off socket.
# Usage: tests/fuzz/run.sh [seconds per target, default 15; 0 skips]. Skips, successfully, where clang or
# libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-15}
build=${FUZZ_BUILD_DIR:-build-fuzz}
# target, corpus folder under tests/fuzz/corpus, largest input, and options of its own. The push messages
# go into a real store, whose caches grow and shrink from one input to the next: a leak check after every
# such input would take most of the time, so that target checks for leaks only when it ends.
targets=(
    "pushframer_fuzzer pushframer 4096"
    "pushmessages_fuzzer pushmessages 4096 -detect_leaks=0"
    "servicereply_fuzzer servicereply 4096"
    "mapsearch_fuzzer mapsearch 4096"
    "voicefiles_fuzzer voicefiles 4096"
    "propertylist_fuzzer propertylist 4096"
    "vcard_fuzzer vcard 4096"
    "incomingurl_fuzzer incomingurl 2048"
    "screenreplies_fuzzer screenreplies 4096"
    "storedreplies_fuzzer storedreplies 4096"
    "session_fuzzer session 4096"
    "payment_fuzzer payment 4096"
    "urlhandoff_fuzzer urlhandoff 4096"
)

# libFuzzer reads 0 seconds as "no limit"; here it means no fuzzing.
if [ "$seconds" -le 0 ]; then
    echo "fuzzing skipped: no time given"
    exit 0
fi

if ! command -v clang++ >/dev/null; then
    echo "fuzzing skipped: clang++ is not installed"
    exit 0
fi
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" 2>/dev/null; then
    echo "fuzzing skipped: clang++ cannot build libFuzzer targets here"
    exit 0
fi

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]%% *}"
# One target per core at a time: each still fuzzes for its own seconds, and libFuzzer keeps to one core.
fuzz_target() {
    local target=$1 corpus=$2 max_len=$3 options=$4
    local log="$build/$target.log"
    # shellcheck disable=SC2086 # the options are words of their own
    if ! "$build/$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 $options \
        -artifact_prefix="$build/$target-" "$build/corpus/$corpus" "tests/fuzz/corpus/$corpus" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "the fuzz target $target failed; the input that broke it is in $build/" >&2
        return 1
    fi
    printf 'fuzzed %s for %s s (log: %s)\n%s\n' "$target" "$seconds" "$log" "$(grep -E '^(Done|stat::)' "$log")"
}
jobs=$(nproc)
running=0
failed=0
for entry in "${targets[@]}"; do
    read -r target corpus max_len options <<<"$entry"
    mkdir -p "$build/corpus/$corpus"
    if [ "$running" -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
    fuzz_target "$target" "$corpus" "$max_len" "${options:-}" &
    running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
