#!/usr/bin/env bash
# Builds the project and starts the launcher in a game folder made from
# sample/ (build/game/), with the settings tool beside it as "settings.exe"
# and the splash and statistics pages served on loopback.
# Files already in build/game/ (such as a "setup.ini" the settings tool has
# changed) are kept; the programs are always refreshed.
# Without a display the launcher is shown on a virtual one (Xvfb): the script
# keeps screenshots of the start dialog and of the settings tool in
# build/artifacts/ and then presses "Exit".
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/build.sh

game=build/game
mkdir -p "$game"
for file in sample/*; do
    [ "$(basename "$file")" = web ] && continue
    cp -n "$file" "$game/"
done
cp build/bin/launcher build/bin/launcher.png "$game/"
if [ -x build/bin/settings ]; then
    cp build/bin/settings "$game/settings.exe"
    cp build/bin/settings.png "$game/"
fi

work=$(mktemp -d)
server_pid=
stop_server() {
    [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null
    rm -rf "$work"
}
trap stop_server EXIT
python3 scripts/serve_pages.py sample/web "$work/port" &
server_pid=$!
for _ in $(seq 1 100); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
[ -s "$work/port" ] || { echo "run: the page server did not start" >&2; exit 1; }

web_base="http://127.0.0.1:$(cat "$work/port")"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    (cd "$game" && TESK_WEB_BASE="$web_base" ./launcher)
else
    bash scripts/show_virtual.sh "$game" "$web_base" build/artifacts
    exit 0
fi

# A browser opened for the statistics page still needs the server for a moment.
echo "run: serving the pages for 20 more seconds (Ctrl+C ends)"
sleep 20
