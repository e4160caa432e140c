#!/usr/bin/env bash
# Installs what is missing, builds the app and its tests with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON ${CORVANE_CMAKE_ARGS:-} >/dev/null
cmake --build build/sanitize
ctest --test-dir build/sanitize --output-on-failure --timeout 300 -j "$(nproc)"
