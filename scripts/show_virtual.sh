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

launcher_pid=
stop() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2> /dev/null
    xvfb_stop
}

# Runs the command until it succeeds, for at most $1 seconds.
wait_for() {
    local timeout=$1
    shift
    for _ in $(seq 1 $((timeout * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# The colour of the pixel at (x, y) of the window, as "r,g,b".
pixel() {
    import -window "$1" "$work/shot.png" 2> /dev/null || return 1
    convert "$work/shot.png" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
page_drawn() { [ "$(pixel "$launcher" 330 250)" != "0,0,0" ]; }
launcher_ended() { ! kill -0 "$launcher_pid" 2> /dev/null; }

echo "run: no display; showing the launcher on a virtual display (Xvfb)"
xvfb_start 1024x768
trap stop EXIT
work=$(mktemp -d)
mkdir -p "$artifacts"

(cd "$game" && TESK_WEB_BASE="$web_base" exec ./launcher) &
launcher_pid=$!
launcher=$(xvfb_wait_window "Tesk Zelkrin" 60)

# Presses the button whose centre lies at (x, y) dialog units of the 443 x 331 dialog.
press() {
    eval "$(xdotool getwindowgeometry --shell "$launcher")"
    xdotool mousemove --window "$launcher" $(($1 * WIDTH / 443)) $(($2 * HEIGHT / 331)) click 1
}

wait_for 30 page_drawn || echo "run: the splash page did not show within 30 s"
import -window "$launcher" "$artifacts/run-launcher.png"
echo "run: the start dialog: $artifacts/run-launcher.png"

if [ -x "$game/settings.exe" ]; then
    press 243 317
    settings=$(xvfb_wait_window "Game Settings" 30)
    import -window "$settings" "$artifacts/run-settings.png"
    echo "run: the settings tool it started: $artifacts/run-settings.png"
    # "Cancel" (its centre, in pixels of the settings window): nothing is written.
    xdotool mousemove --window "$settings" 252 196 click 1
fi

press 404 317
wait_for 30 launcher_ended || { echo "run: the launcher did not end" >&2; exit 1; }
status=0
wait "$launcher_pid" || status=$?
launcher_pid=
rm -rf "$work"
echo "run: \"Exit\" pressed; the launcher ended with exit code $status and asked the desktop to open the statistics page"
