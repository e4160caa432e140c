#!/usr/bin/env bash
# Benchmark of the workspace agent's reverse proxy, with nginx as the
# reference: installs what is missing (nginx among it), builds
# corvane-proxy-benchmark in Release (build/benchmark), raises the open-file
# limit and runs it on two cores. Everything stays on 127.0.0.1; the run
# takes about a minute and stops by itself. Exit code 0 when every target is
# met, 1 when one is missed. Not part of the test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
if ! command -v nginx >/dev/null 2>&1 && [ ! -x /usr/sbin/nginx ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing nginx (the benchmark's reference; its own service is not started)"
  # Debian starts a service at install unless policy-rc.d says no; the
  # benchmark starts its own nginx on a free port instead.
  made_policy=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee /usr/sbin/policy-rc.d >/dev/null
    "${sudo_cmd[@]}" chmod 755 /usr/sbin/policy-rc.d
    made_policy=yes
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends nginx
  if [ -n "$made_policy" ]; then "${sudo_cmd[@]}" rm -f /usr/sbin/policy-rc.d; fi
fi

cmake -S . -B build/benchmark -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build/benchmark --target corvane-proxy-benchmark -j "${CORVANE_BUILD_JOBS:-$(nproc)}"

# Many connections at once need many descriptors.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
# Two cores for everything: the proxy (or nginx), the upstream and the load.
cores="${CORVANE_BENCHMARK_CORES:-0,1}"
exec timeout 600 taskset -c "$cores" build/benchmark/bin/corvane-proxy-benchmark "$@"
