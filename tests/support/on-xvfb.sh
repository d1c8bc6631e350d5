#!/usr/bin/env bash
# Runs a test on an X server of its own, for what only a window system with OpenGL shows (the offscreen
# platform has none). Xvfb picks a free display and writes its number, so tests running side by side never
# take the same one.
set -euo pipefail
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number_file"' EXIT
# The number comes once the server accepts clients.
until grep -q '^[0-9]' "$number_file"; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$number_file")" QT_QPA_PLATFORM=xcb "$@"
