#!/usr/bin/env bash
# Runs one test inside its own D-Bus session with an unlocked gnome-keyring
# Secret Service, in a temporary HOME and XDG_RUNTIME_DIR, so that tests of the
# secure credential store use a real keyring and never the user's own.
#   run_with_secret_service.sh <test executable> [arguments...]
set -euo pipefail

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"

export HOME="$scratch/home"
export XDG_RUNTIME_DIR="$scratch/run"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
unset DBUS_SESSION_BUS_ADDRESS

status=0
dbus-run-session -- bash -c '
  set -euo pipefail
  printf "test-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  "$@"
' run-with-secret-service "$@" || status=$?
exit "$status"
