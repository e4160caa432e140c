#!/usr/bin/env bash
# Installs what is missing, builds the app (release) and starts it. Extra
# arguments go to the app, e.g. --workspace-mode or a corvane: link.
#
# With a deployment (CORVANE_CMAKE_ARGS sets CORVANE_API_BASE_URL) it builds
# build/release for it and starts the app. Without one it runs the local
# demo: build/demo points at corvane-demo-peers (the test peers as one
# program, tests/fakes/demo) on 127.0.0.1, which start before the app and
# stop when it ends; the app runs with its own HOME under build/demo, its own
# D-Bus session and an unlocked keyring of its own.
#
#   --dry-run     print the choice and the commands, run nothing
#   --build-only  install what is missing and build, start nothing
#   CORVANE_DEMO_PORT           first of the demo's four ports (default 7410)
#   CORVANE_DEMO_SCENARIO       what the peers answer (tests/fakes/demo/demo-scenario.json)
set -euo pipefail
cd "$(dirname "$0")/.."

dry_run=0
build_only=0
while :; do
  case "${1:-}" in
    --dry-run) dry_run=1 ;;
    --build-only) build_only=1 ;;
    *) break ;;
  esac
  shift
done

read -r -a extra_args <<<"${CORVANE_CMAKE_ARGS:-}"
headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  headless=1
fi

if [[ " ${CORVANE_CMAKE_ARGS:-}" =~ [[:space:]]-D[[:space:]]*CORVANE_API_BASE_URL[:=] ]]; then
  mode=deployment
  build=build/release
  configure=(cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF "${extra_args[@]}")
else
  mode=demo
  build=build/demo
  port=${CORVANE_DEMO_PORT:-7410}
  if ! [[ "$port" =~ ^[0-9]{1,5}$ ]] || ((port < 1 || port > 65532)); then
    echo "CORVANE_DEMO_PORT must be a port from 1 to 65532." >&2
    exit 2
  fi
  # The addresses of the demo peers; settings in CORVANE_CMAKE_ARGS come
  # later and win.
  configure=(cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_TESTS=OFF
    -DCORVANE_BUILD_DEMO_PEERS=ON
    "-DCORVANE_API_BASE_URL=http://127.0.0.1:$port"
    "-DHOMEPAGE_BASE_URL=http://127.0.0.1:$((port + 2))"
    "-DFRONTEND_URL=http://127.0.0.1:$((port + 2))/app"
    "-DGIT_API_BASE_URL=http://127.0.0.1:$((port + 3))/api/v4"
    -DCORVANE_SUPPORT_EMAIL=support@example.test
    "${extra_args[@]}")
  peers=("$build/bin/corvane-demo-peers" --base-port "$port"
    --scenario "${CORVANE_DEMO_SCENARIO:-tests/fakes/demo/demo-scenario.json}")
  workspace_mode=0
  for argument in "$@"; do
    if [ "$argument" = "--workspace-mode" ]; then workspace_mode=1; fi
  done
  # A workspace run has a HOME of its own: the context file it leaves would
  # make every later run a workspace run.
  home=$build/home
  if ((workspace_mode)); then home=$build/workspace-home; fi
fi

app=("$build/bin/corvane-app" "$@")
if ((headless)); then
  app=(xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}")
fi

if ((dry_run)); then
  echo "mode: $mode"
  echo "configure: ${configure[*]}"
  if [ "$mode" = demo ]; then
    if ((workspace_mode)); then echo "workspace files: ${peers[*]} --write-workspace-files $home"; fi
    echo "peers: ${peers[*]}"
    echo "home: $home"
  fi
  echo "app: ${app[*]}"
  exit 0
fi

./scripts/install-deps.sh
"${configure[@]}" >/dev/null
cmake --build "$build"
if ((build_only)); then
  exit 0
fi
if ((headless)); then
  echo "No display: starting the app on a virtual one (xvfb-run)."
fi
if [ "$mode" = deployment ]; then
  exec "${app[@]}"
fi

root=$PWD
mkdir -p "$home" "$build/run" "$build/browser"
chmod 700 "$build/run"
ln -sf "$root/tests/fakes/demo/demo-xdg-open.sh" "$build/browser/xdg-open"
if ((workspace_mode)); then
  "${peers[@]}" --write-workspace-files "$home"
fi

# The browser opens in the user's own session (see demo-xdg-open.sh); the
# display stays reachable with the app's HOME and runtime folder changed.
CORVANE_DEMO_USER_ENV=$(export -p | grep -E '^declare -x (HOME|XDG_[A-Z_]+|DBUS_SESSION_BUS_ADDRESS)=' || true)
CORVANE_DEMO_OPENER=
if ! ((headless)); then CORVANE_DEMO_OPENER=$(command -v xdg-open || true); fi
export CORVANE_DEMO_USER_ENV CORVANE_DEMO_OPENER
if [ -n "${DISPLAY:-}" ] && [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then
  export XAUTHORITY=$HOME/.Xauthority
fi
if [ -n "${WAYLAND_DISPLAY:-}" ] && [[ "$WAYLAND_DISPLAY" != /* ]]; then
  export WAYLAND_DISPLAY=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}/$WAYLAND_DISPLAY
fi

"${peers[@]}" &
peers_pid=$!
trap 'kill "$peers_pid" 2>/dev/null || true' EXIT
attempts=0
until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
  attempts=$((attempts + 1))
  if ! kill -0 "$peers_pid" 2>/dev/null || [ "$attempts" -gt 100 ]; then
    echo "The demo peers did not start (see above)." >&2
    exit 1
  fi
  sleep 0.1
done

status=0
env -u DBUS_SESSION_BUS_ADDRESS HOME="$root/$home" XDG_CONFIG_HOME="$root/$home/.config" \
  XDG_DATA_HOME="$root/$home/.local/share" XDG_CACHE_HOME="$root/$home/.cache" \
  XDG_STATE_HOME="$root/$home/.local/state" XDG_RUNTIME_DIR="$root/$build/run" \
  PATH="$root/$build/browser:$PATH" \
  dbus-run-session -- bash -c '
    printf "demo-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$@"
  ' run-demo "${app[@]}" || status=$?
exit "$status"
