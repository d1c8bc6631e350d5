#!/usr/bin/env bash
# Installs what is missing, builds everything in build-asan (BUILD_DIR changes that) under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer (the CMake option LANTU_SANITIZE) and runs every test under
# them. The tests run offscreen inside a private D-Bus session with an unlocked keyring, so the keychain
# tests have a Secret Service (those marked KEYRING start one of their own in a bus of their own, to lock or
# stop it), beside a sound server of their own (below). Then each fuzz target runs for
# FUZZ_SECONDS (8 by default).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
    echo "usage: scripts/test.sh" >&2
    exit 2
fi

scripts/deps.sh
build=${BUILD_DIR:-build-asan}
. scripts/test_compiler.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANTU_SANITIZE=ON
cmake --build "$build" --parallel "$(nproc)"

# The tests' own sound server, for the test that records and plays through the multimedia module
# (tst_soundserver): PulseAudio in a private folder, playing into a null sink and recording a 440 Hz sine, so
# no user's session, home or devices are involved. As root PulseAudio warns that it is meant for a user's
# session; its --system mode, a shared daemon for the whole machine, is not what the tests want. Only that
# test talks to it, through LANTU_TEST_SOUND_SERVER, which also tells the test that a server should answer:
# it fails rather than skips when none does.
sound_dir=$(mktemp -d)
sound_pid=
stop_sound_server() {
    if [ -n "$sound_pid" ]; then
        kill "$sound_pid" 2>/dev/null || true
        wait "$sound_pid" 2>/dev/null || true
        sound_pid=
    fi
    rm -rf "$sound_dir"
}
trap stop_sound_server EXIT
export LANTU_TEST_SOUND_SERVER="unix:$sound_dir/pulse/native"
env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME \
    HOME="$sound_dir" XDG_RUNTIME_DIR="$sound_dir" PULSE_RUNTIME_PATH="$sound_dir/pulse" \
    PULSE_STATE_PATH="$sound_dir/state" \
    pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 --disallow-exit --disallow-module-loading \
    --realtime=no --high-priority=no --log-target=stderr \
    -L "module-null-sink sink_name=speaker" -L "module-sine-source source_name=microphone frequency=440" \
    -L module-native-protocol-unix 2>"$sound_dir/log" &
sound_pid=$!
sound_server_answers() {
    PULSE_SERVER="$LANTU_TEST_SOUND_SERVER" PULSE_COOKIE="$sound_dir/cookie" pactl info >/dev/null 2>&1
}
for _ in $(seq 100); do
    sound_server_answers && break
    sleep 0.1
done
if ! sound_server_answers; then
    echo "the tests' sound server did not start:" >&2
    cat "$sound_dir/log" >&2
fi

# Locals move off the real stack, so a stale copy of a pointer there cannot hide a leak.
# The sanitizer runtime of GCC 12 (and of clang before 17) takes a dynamic TLS block whose address lies 16 bytes
# into a page for one with the header of glibc 2.19 and earlier, and reads the two words before it as the block's
# place and size; under glibc 2.36 a block lands there by chance, and the leak check at exit then crashes in its
# tracer ("Tracer caught signal 11"), failing a test that passed. The web engine's and the multimedia module's
# libraries, loaded with dlopen, make many such blocks. Without the interception those blocks are still found,
# as the heap blocks they are, through each thread's block table, which the check scans with the static TLS.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
# Leaks that system libraries keep until exit are theirs to free: tests/lsan.supp names those libraries,
# never our code.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
dbus-run-session -- sh -c '
    printf x | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    ctest --test-dir "$1" --output-on-failure --parallel "$(nproc)" --timeout 300
' sh "$build"
stop_sound_server

# The fuzz targets under libFuzzer (with sanitizers of their own) for a short while each; skipped where clang
# is missing.
tests/fuzz/run.sh "${FUZZ_SECONDS:-8}"
