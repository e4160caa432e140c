#!/usr/bin/env bash
# xdg-open of the local demo: scripts/run-app.sh puts it first on the app's
# PATH. The app runs with a HOME, D-Bus session and runtime folder of its
# own; the browser must not, so with a browser at hand (CORVANE_DEMO_OPENER,
# the user's own xdg-open) the URL opens in the user's own session. Without
# one (no display, the app on xvfb-run) it prints the URL and, for the
# sign-in page, the command that presses its button. Anything that is not a
# web page (a folder to show) goes to the desktop's own xdg-open further down
# the PATH, in the user's session too; with none there it fails, so the app
# can tell that nothing opened.
set -u
url=${1:-}

# The page or folder goes to this program, in the user's session.
opener=
case "$url" in
  http://* | https://*)
    opener=${CORVANE_DEMO_OPENER:-}
    ;;
  *)
    IFS=: read -ra path_folders <<<"${PATH:-}"
    for folder in "${path_folders[@]}"; do
      candidate=${folder:-.}/xdg-open
      if [ -f "$candidate" ] && [ -x "$candidate" ] && ! [ "$candidate" -ef "$0" ]; then
        opener=$candidate
        break
      fi
    done
    if [ -z "$opener" ]; then
      echo "[demo browser] No xdg-open of the desktop on the PATH to open $url" >&2
      exit 3
    fi
    ;;
esac

if [ -n "$opener" ]; then
  unset HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
  eval "${CORVANE_DEMO_USER_ENV:-}"
  exec "$opener" "$url"
fi

case "$url" in
  */application/o/authorize/\?*)
    # The sign-in request carries nothing secret: its code is only good
    # with the verifier that stays in the app.
    quoted="'${url//\'/\'\\\'\'}&consent=approve'"
    {
      echo "[demo browser] No browser here. The app opens the sign-in page: $url"
      echo "[demo browser] To press \"Sign in as ...\" on it, run within 3 minutes:"
      echo "  curl -sL $quoted"
    } >&2
    ;;
  *)
    # Other pages can carry a token (the sign-out page's id_token_hint).
    echo "[demo browser] No browser here. The app opens ${url%%\?*} (query not shown)." >&2
    ;;
esac
