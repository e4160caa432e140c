#!/usr/bin/env bash
# Fuzzing of what the workspace agent reads from anyone who reaches its port:
# the request parser and the agent's routing decisions (tools/fuzz), with
# libFuzzer from Debian's clang, AddressSanitizer and UndefinedBehaviorSanitizer.
# Builds build/fuzz with clang, then runs the fuzzer for the given number of
# seconds (default 600) on the given number of jobs (default 1), from the seed
# inputs in tools/fuzz/seeds. Findings (crash-*, leak-*, timeout-*) land in
# build/fuzz/findings; the exit code is 0 when there is none. Not part of the
# test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
jobs="${2:-1}"

if ! command -v clang++ >/dev/null 2>&1; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_FUZZERS=ON >/dev/null
cmake --build build/fuzz --target corvane-fuzz-agent-requests -j "${CORVANE_BUILD_JOBS:-$(nproc)}"

corpus=build/fuzz/corpus
findings=build/fuzz/findings
mkdir -p "$corpus" "$findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"

status=0
build/fuzz/bin/corvane-fuzz-agent-requests "$corpus" tools/fuzz/seeds \
  -dict=tools/fuzz/http.dict -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
  -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
  -artifact_prefix="$findings/" -print_final_stats=1 || status=$?
if compgen -G "$findings/*" >/dev/null; then
  echo "Findings in $findings:" >&2
  ls -l "$findings" >&2
  exit 1
fi
exit "$status"
