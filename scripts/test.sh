#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. The tests run offscreen inside a
# private D-Bus session with an unlocked keyring, so the keychain tests have a Secret Service.
# Then the fuzz target runs for FUZZ_SECONDS (25 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
dbus-run-session -- sh -c '
    printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 300
' sh "$build"

# The push framer under libFuzzer for a short while; skipped where clang is missing.
tests/fuzz/run.sh "${FUZZ_SECONDS:-25}"
