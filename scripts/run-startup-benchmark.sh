#!/usr/bin/env bash
# Benchmark of the app's start, outside the test suite: builds the app in
# Release against the demo peers (build/release-bench, with
# corvane-startup-benchmark) and starts it ten times (after one warm-up) on a
# virtual X display, with its own HOME, D-Bus session and unlocked keyring,
# like scripts/run-app.sh. First, as the reference, an empty Qt window of the
# app's size (corvane-bare-window): what Qt, the display and the machine take
# by themselves. Then two scenarios:
#
#   sign-in screen   no stored session: the time from the start to the
#                    mapped window, and the resident memory 5 s after the
#                    start (targets: 60 ms, 45 MB);
#   stored session   a session of an earlier run (its tokens come from the
#                    demo sign-in): also the time of the last request the
#                    peers receive within those 5 s, that is of the main
#                    window's start-up requests (targets: 400 ms, 55 MB).
#
# Prints each start, the medians and the targets. Runs on the cores of
# CORVANE_BENCHMARK_CORES (default 2-7); exit code 0 when every target is met.
# CORVANE_BENCHMARK_APP_PREFIX, a command that starts the app (a profiler, as
# scripts/update-startup-order.sh uses it), goes before the app; the app sees
# the scenario's name in CORVANE_STARTUP_SCENARIO.
# Arguments go to corvane-startup-benchmark before its own, for example
# "--runs 20" or "--show-requests" (each request of each start with its time).
# The figures depend on the machine's load: run it on a quiet machine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

./scripts/install-deps.sh
port=${CORVANE_BENCHMARK_PORT:-7610}
build=build/release-bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_DEMO_PEERS=ON -DCORVANE_BUILD_BENCHMARKS=ON \
  "-DCORVANE_API_BASE_URL=http://127.0.0.1:$port" \
  "-DHOMEPAGE_BASE_URL=http://127.0.0.1:$((port + 2))" \
  "-DFRONTEND_URL=http://127.0.0.1:$((port + 2))/app" \
  "-DGIT_API_BASE_URL=http://127.0.0.1:$((port + 3))/api/v4" \
  -DCORVANE_SUPPORT_EMAIL=support@example.test >/dev/null
cmake --build "$build" --target corvane-app corvane_app corvane-demo-peers corvane-startup-benchmark \
  corvane-bare-window \
  -j "${CORVANE_BUILD_JOBS:-$(nproc)}"

cores=${CORVANE_BENCHMARK_CORES:-2-7}
work=$(mktemp -d /tmp/corvane-startup-benchmark.XXXXXX)
trap 'rm -rf "$work"' EXIT

# One scenario: its name, then the benchmark's options.
scenario() {
  local name=$1
  shift
  local home=$work/$name/home
  mkdir -p "$home/.config/corvane" "$work/$name/run"
  chmod 700 "$work/$name/run"
  echo "== $name"
  env -u DBUS_SESSION_BUS_ADDRESS HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
    XDG_RUNTIME_DIR="$work/$name/run" BENCH_HOME="$home" CORVANE_STARTUP_SCENARIO="$name" \
    xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
      printf "bench-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
      exec "$@"
    ' benchmark taskset -c "$cores" "$build/bin/corvane-startup-benchmark" "${extra[@]}" "$@"
}
extra=("$@")
read -r -a app_prefix <<<"${CORVANE_BENCHMARK_APP_PREFIX:-}"
app=("${app_prefix[@]}" "$root/$build/bin/corvane-app")

peers=(--peers "$root/$build/bin/corvane-demo-peers" --base-port "$port"
  --scenario "$root/tests/fakes/demo/demo-scenario.json" --)
status=0
scenario bare-qt-window -- "$root/$build/bin/corvane-bare-window"
scenario sign-in-screen "${peers[@]}" --target-mapped-ms 60 --target-rss-mb 45 \
  -- "${app[@]}" || status=1
scenario stored-session "${peers[@]}" --target-last-request-ms 400 --target-rss-mb 55 \
  --prepare python3 "$root/scripts/startup-benchmark-sign-in.py" "http://127.0.0.1:$port" \
  "$work/stored-session/home/.config/corvane/corvane-app.conf" -- \
  -- "${app[@]}" || status=1
exit "$status"
