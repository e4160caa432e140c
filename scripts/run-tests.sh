#!/usr/bin/env bash
# Installs what is missing, builds the app and its tests with AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
# Line tables are all a sanitizer report needs for its file:line stack
# traces; full debug information makes every object several times larger.
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  ${CORVANE_CMAKE_ARGS:-} >/dev/null
cmake --build build/sanitize
ctest --test-dir build/sanitize --output-on-failure --timeout 300 -j "$(nproc)"
