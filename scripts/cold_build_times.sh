#!/usr/bin/env bash
# Times the test command's cold build on two cores: a fresh build folder and an empty compiler cache, the
# build held to two cores as on a two-core CI machine, first with the machine otherwise idle, then beside
# busy neighbours (compiles of a Qt-heavy file in a loop, one per other core). Prints wall, user and system
# time of each run side by side.
#
# Usage: scripts/cold_build_times.sh [--neighbours N] [--whole] [--only alone|busy] [--keep DIR]
#   --neighbours N   busy neighbours beside the second run (default: every core but the build's two, at most 6)
#   --whole          time the whole test command (build, tests, fuzz step), not the build alone
#   --only MODE      run only the idle (alone) or only the busy measurement
#   --keep DIR       keep each run's build log and ninja log in DIR, and print where the build's time went
# The build runs on cores 0 and 1; the neighbours on the cores after them. Nothing outside a temporary folder
# is written, so the measurement never touches build-asan, build-fuzz or the user's compiler cache.
set -euo pipefail
cd "$(dirname "$0")/.."

cores=$(getconf _NPROCESSORS_ONLN)
neighbours=$((cores > 8 ? 6 : cores - 2))
whole=0
only=
keep=
while [ $# -gt 0 ]; do
    case "$1" in
        --neighbours) neighbours=$2; shift 2 ;;
        --whole) whole=1; shift ;;
        --only) only=$2; shift 2 ;;
        --keep) keep=$2; shift 2 ;;
        *) sed -n '7,12p' "$0" >&2; exit 2 ;;
    esac
done
if [ "$cores" -lt 3 ] && [ "$only" != alone ]; then
    echo "this machine has $cores cores: no core is left for a neighbour (use --only alone)" >&2
    exit 2
fi
if [ $((neighbours + 2)) -gt "$cores" ]; then
    neighbours=$((cores - 2))
fi

scripts/deps.sh
. scripts/test_compiler.sh
work=$(mktemp -d)
neighbour_pids=()
stop_neighbours() {
    for pid in "${neighbour_pids[@]}"; do
        kill -- -"$pid" 2>/dev/null || true
    done
    for pid in "${neighbour_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    neighbour_pids=()
}
cleanup() {
    stop_neighbours
    rm -rf "$work"
}
trap cleanup EXIT

# A neighbour's work, as another tree's build would do it: compiles of a file that includes the Qt headers a
# screen includes, through a precompiled header of them, under the sanitizers with debug information, again and
# again.
cat >"$work/neighbour.h" <<'EOF'
#include <QtCore>
#include <QtGui>
#include <QtNetwork>
#include <QtWidgets>
EOF
cat >"$work/neighbour.cpp" <<'EOF'
int neighbourWork(QWidget* widget) { return int(widget->findChildren<QLabel*>().size()); }
EOF
neighbour_flags="-std=c++20 -fPIC -Og -g -fsanitize=address,undefined $(pkg-config --cflags Qt6Widgets Qt6Network)"
start_neighbours() {
    local n=$1
    [ "$n" -gt 0 ] || return 0
    # shellcheck disable=SC2086 # the flags are words of their own
    g++ $neighbour_flags -x c++-header "$work/neighbour.h" -o "$work/neighbour.h.gch"
    for ((i = 0; i < n; i++)); do
        local core=$((2 + i))
        setsid taskset -c "$core" bash -c "while :; do g++ $neighbour_flags -include '$work/neighbour.h' \\
            -c '$work/neighbour.cpp' -o '$work/neighbour-$i.o'; done" >/dev/null 2>&1 &
        neighbour_pids+=("$!")
    done
}

# One cold run on cores 0 and 1; prints "wall user system" in seconds.
cold_run() {
    local name=$1
    local build="$work/build-$name"
    local cache="$work/ccache-$name"
    local command
    if [ "$whole" -eq 1 ]; then
        command="BUILD_DIR='$build' FUZZ_BUILD_DIR='$work/fuzz-$name' scripts/test.sh"
    else
        command="cmake -S . -B '$build' -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLANTU_SANITIZE=ON >/dev/null \
            && cmake --build '$build' --parallel 2 >'$work/$name.log'"
    fi
    CCACHE_DIR="$cache" /usr/bin/time -f '%e %U %S' -o "$work/$name.time" \
        taskset -c 0,1 bash -c "$command" >>"$work/$name.log" 2>&1 || {
        tail -n 40 "$work/$name.log" >&2
        echo "the $name run failed" >&2
        exit 1
    }
    if [ -n "$keep" ]; then
        mkdir -p "$keep"
        cp "$work/$name.log" "$keep/$name.log"
        cp "$build/.ninja_log" "$keep/$name.ninja_log"
    fi
    rm -rf "$build" "$work/fuzz-$name" "$cache"
    cat "$work/$name.time"
}

row() {
    awk -v name="$1" '{ printf "%-28s %9.1f %9.1f %9.1f %8.1f %%\n", name, $1 / 60, $2 / 60, $3 / 60, 100 * $3 / ($2 + $3) }' <<<"$2"
}

what=$([ "$whole" -eq 1 ] && echo "the whole test command" || echo "the test build")
echo "$what, cold, on two cores ($(git rev-parse --short HEAD), $("${CXX:-c++}" --version | head -n 1), $cores cores)"
if [ "$only" != busy ]; then
    alone=$(cold_run alone)
fi
if [ "$only" != alone ]; then
    start_neighbours "$neighbours"
    busy=$(cold_run busy)
    stop_neighbours
fi
printf '%-28s %9s %9s %9s %10s\n' "" "wall min" "user min" "sys min" "sys share"
[ -n "${alone:-}" ] && row "alone" "$alone"
[ -n "${busy:-}" ] && row "beside $neighbours busy cores" "$busy"
if [ -n "$keep" ]; then
    for name in alone busy; do
        [ -f "$keep/$name.ninja_log" ] && scripts/ninja_log_summary.py "$keep/$name.ninja_log" "$name"
    done
fi
