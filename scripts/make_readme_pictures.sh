#!/usr/bin/env bash
# Renews the README's three pictures from the gallery of the current code: builds the gallery (`screens`) in the
# plain build (build, or LANTU_BUILD_DIR), renders every screen state into a temporary folder and copies the
# home screen signed in, the waiting screen with its tip panel risen and the conversation with its list raised
# into doc/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${LANTU_BUILD_DIR:-build}

scripts/deps.sh
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)" --target screens

shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
"$build/tests/screens/screens" "$shots" >/dev/null
cp "$shots/home_signed_in.png" doc/home.png
cp "$shots/waiting_panel_up_locate.png" doc/waiting.png
cp "$shots/conversation_raised_list.png" doc/conversation.png
