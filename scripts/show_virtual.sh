#!/usr/bin/env bash
# Shows the launcher on a virtual display (Xvfb) for machines without one:
# keeps a screenshot of the start dialog and of the settings tool it opens,
# cancels the settings tool, then presses "Exit".
# Usage: show_virtual.sh GAME_FOLDER WEB_BASE ARTIFACT_DIR
set -euo pipefail
game=$1
web_base=$2
artifacts=$(realpath -m "$3")
source "$(dirname "$0")/../tests/support/xvfb.sh"

echo "run: no display; showing the launcher on a virtual display (Xvfb)"
xvfb_start 1024x768
mkdir -p "$artifacts"

(cd "$game" && TESK_WEB_BASE="$web_base" exec ./launcher) &
launcher_pid=$!
launcher=$(xvfb_wait_window "Tesk Zelkrin" 60)

# Presses the button whose centre lies at (x, y) dialog units of the 443 x 331 dialog.
press() {
    eval "$(xdotool getwindowgeometry --shell "$launcher")"
    xdotool mousemove --window "$launcher" $(($1 * WIDTH / 443)) $(($2 * HEIGHT / 331)) click 1
}

sleep 3 # let the splash page load before the screenshot
import -window "$launcher" "$artifacts/run-launcher.png"
echo "run: the start dialog: $artifacts/run-launcher.png"

if [ -x "$game/settings.exe" ]; then
    press 243 317
    settings=$(xvfb_wait_window "Game Settings" 30)
    sleep 1
    import -window "$settings" "$artifacts/run-settings.png"
    echo "run: the settings tool it started: $artifacts/run-settings.png"
    # "Cancel" (its centre, in pixels of the settings window): nothing is written.
    xdotool mousemove --window "$settings" 252 196 click 1
fi

press 404 317
status=0
wait "$launcher_pid" || status=$?
echo "run: \"Exit\" pressed; the launcher ended with exit code $status and asked the desktop to open the statistics page"
