#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the app and the tests need, when
# any is missing. Run as root (or through sudo).
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build ccache pkg-config python3 lld
  qt6-base-dev qt6-websockets-dev qcoro-qt6-dev qtkeychain-qt6-dev libhttp-parser-dev
  # run time
  qt6-translations-l10n fonts-material-design-icons-iconfont qt6-qpa-plugins
  # tests: secret service, headless and real displays, screenshots
  gnome-keyring dbus-daemon dbus xvfb xauth x11-apps imagemagick git
  # tests: the agent's overview page runs in a headless browser
  chromium
  # the local demo's sign-in without a browser (see README)
  curl
  # tests: the install scripts unpack an archive
  unzip
  # the start-up benchmark watches the X display for the mapped window
  libxcb1-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
