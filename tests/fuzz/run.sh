#!/usr/bin/env bash
# Builds the push framer's fuzz target with clang and libFuzzer and runs it for a bounded time.
# Usage: tests/fuzz/run.sh [seconds, default 25; 0 skips]. Skips, successfully, where clang or libFuzzer is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-25}
build=${FUZZ_BUILD_DIR:-build-fuzz}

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

cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"
mkdir -p "$build/corpus"
echo "fuzzing the push framer for ${seconds} s (log: $build/fuzz.log)"
if ! "$build/pushframer_fuzzer" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$build/" "$build/corpus" tests/fuzz/corpus >"$build/fuzz.log" 2>&1; then
    tail -n 60 "$build/fuzz.log"
    echo "the push framer fuzz target failed; the input that broke it is in $build/" >&2
    exit 1
fi
grep -E '^(Done|stat::)' "$build/fuzz.log"
