#!/usr/bin/env bash
# Fuzzing of what the workspace agent reads from anyone who reaches its port
# (tools/fuzz), under AddressSanitizer and UndefinedBehaviorSanitizer. Not
# part of the test suite.
#
#   scripts/run-fuzz.sh [seconds] [jobs] [target]
#       (default: 600 seconds, 1 job, target "requests")
#
# Targets: "requests", the request parser and the agent's routing decisions
# (corvane-fuzz-agent-requests, from tools/fuzz/seeds); "exchanges", whole
# exchanges through a live server and the proxy against a code-server
# stand-in, with browsers that leave at any point
# (corvane-fuzz-agent-exchanges, from tools/fuzz/exchange_seeds, with the
# tokens of tools/fuzz/exchanges.dict as well).
#
# By default the target is built into the sanitizer build (build/sanitize,
# GCC) with a mutation driver of its own. With CORVANE_FUZZ_ENGINE=libfuzzer
# it is built with Debian's clang and libFuzzer instead (build/fuzz; that
# build compiles the whole app once more and takes a while). Both use the
# dictionary tools/fuzz/http.dict. Findings land in the build folder's
# fuzz-findings; the exit code is 0 when there is none.
# CORVANE_FUZZ_CORES (a taskset core list) keeps the build and the run on
# those cores, CORVANE_BUILD_JOBS sets the build's jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
jobs="${2:-1}"
target="${3:-requests}"
case "$target" in
  requests) seeds=tools/fuzz/seeds; dictionaries=(tools/fuzz/http.dict) ;;
  exchanges) seeds=tools/fuzz/exchange_seeds; dictionaries=(tools/fuzz/http.dict tools/fuzz/exchanges.dict) ;;
  *) echo "unknown target: $target (requests or exchanges)" >&2; exit 2 ;;
esac
program="corvane-fuzz-agent-$target"
engine="${CORVANE_FUZZ_ENGINE:-driver}"
cores="${CORVANE_FUZZ_CORES:-}"
run=()
if [ -n "$cores" ]; then run=(taskset -c "$cores"); fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:max_free_fill_size=1048576:free_fill_byte=165}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:abort_on_error=1}"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
# One dictionary file, as libFuzzer takes one.
dictionary="$home/fuzz.dict"
cat "${dictionaries[@]}" >"$dictionary"

if [ "$engine" = libfuzzer ]; then
  if ! command -v clang++ >/dev/null 2>&1; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
  fi
  build=build/fuzz
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_FUZZERS=ON >/dev/null
else
  build=build/sanitize
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_FUZZERS=ON >/dev/null
fi
"${run[@]}" cmake --build "$build" --target "$program" -j "${CORVANE_BUILD_JOBS:-$(nproc)}"

findings="$build/fuzz-findings/$target"
rm -rf "$findings"
mkdir -p "$findings"
status=0
if [ "$engine" = libfuzzer ]; then
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  "${run[@]}" "$build/bin/$program" "$corpus" "$seeds" \
    -dict="$dictionary" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
    -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" \
    -artifact_prefix="$findings/" -print_final_stats=1 || status=$?
else
  pids=()
  for job in $(seq 1 "$jobs"); do
    mkdir -p "$findings/$job"
    "${run[@]}" "$build/bin/$program" --seconds "$seconds" --seeds "$seeds" \
      --dict "$dictionary" --findings "$findings/$job" --max-len 8192 --timeout 10 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || status=$?; done
fi
if [ -n "$(find "$findings" -type f | head -1)" ]; then
  echo "Findings in $findings:" >&2
  find "$findings" -type f >&2
  exit 1
fi
exit "$status"
