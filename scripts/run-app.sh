#!/usr/bin/env bash
# Installs what is missing, builds the app (release) and starts it. Extra
# arguments go to the app, e.g. --workspace-mode or a corvane: link.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF ${CORVANE_CMAKE_ARGS:-} >/dev/null
cmake --build build/release

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the app on a virtual one (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" build/release/bin/corvane-app "$@"
fi
exec build/release/bin/corvane-app "$@"
