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
# Warnings are errors in Release builds too. GCC's flow-based warnings
# (-Wdangling-pointer, -Wmaybe-uninitialized, ...) need optimisation and stay
# silent under the sanitizers, so only an optimised build without them sees
# them. A Release build of everything costs as much as the build above; this
# one compiles what ships and the Git workspace tests, and runs nothing.
cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release ${CORVANE_CMAKE_ARGS:-} >/dev/null
cmake --build build/release-check --target corvane-app corvane_app corvane_platform corvane-git-credential \
  tst_workspace_git_setup tst_git_token tst_git_token_keyring
# The tests wait on their peers, child processes and timers for about half
# of their time: two more at once than there are cores keep the cores busy.
# The longest tests take about five minutes on two cores of a busy machine;
# the limit only catches a test that hangs.
ctest --test-dir build/sanitize --output-on-failure --timeout 900 -j "$(($(nproc) + 2))"
