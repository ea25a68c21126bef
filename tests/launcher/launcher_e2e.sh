#!/usr/bin/env bash
# End to end: the real launcher under Xvfb in a temporary game folder whose
# programs and desktop opener are stand-ins that record how they were
# started. Each ending gets a fresh launcher; the buttons are clicked with
# xdotool. A screenshot of the dialog showing a page served on loopback is
# kept as an artifact.
# Usage: launcher_e2e.sh LAUNCHER SOURCE_DIR ARTIFACT_DIR
set -euo pipefail

launcher=$1
source_dir=$2
artifacts=$3

source "$source_dir/tests/support/xvfb.sh"

work=$(mktemp -d)
server_pid=
launcher_pid=

cleanup() {
    local status=$?
    set +e
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2> /dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null
    xvfb_stop
    rm -rf "$work"
    exit "$status"
}

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/launcher.log" ] && cat "$work/launcher.log" >&2
    exit 1
}

# Waits until the command succeeds, for at most $1 seconds.
wait_for() {
    local timeout=$1
    shift
    for _ in $(seq 1 $((timeout * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

write_recorder() {
    local path=$1 name=$2
    printf '#!/bin/sh\nprintf "%%s" "%s" >> "%s/started"\nfor a in "$@"; do printf " [%%s]" "$a" >> "%s/started"; done\necho >> "%s/started"\n' \
        "$name" "$work" "$work" "$work" > "$path"
    chmod +x "$path"
}

make_game_folder() {
    mkdir -p "$work/game" "$work/bin" "$work/web/splash/teskzelkrin" "$work/web/stats"
    write_recorder "$work/game/Tesk_Zelkrin.exe" fullscreen-game
    write_recorder "$work/game/Tesk_ZelkrinW.exe" windowed-game
    write_recorder "$work/game/settings.exe" settings
    write_recorder "$work/bin/xdg-open" xdg-open
    echo "Read me." > "$work/game/READ ME.txt"
    printf 'screenWidth=800\nscreenHeight=600\n' > "$work/game/config.cfg"
    printf '<!DOCTYPE html><html><body style="margin:0;background:#10a040">%s</body></html>\n' \
        '<h1 style="color:white;font-family:sans-serif;padding:20px">Splash page</h1>' \
        > "$work/web/splash/teskzelkrin/pads.php"
}

start_server() {
    python3 "$source_dir/scripts/serve_pages.py" "$work/web" "$work/port" &
    server_pid=$!
    wait_for 20 test -s "$work/port" || fail "the page server did not start"
    web_base="http://127.0.0.1:$(cat "$work/port")"
}

start_launcher() {
    : > "$work/started"
    (cd "$work/game" && PATH="$work/bin:$PATH" TESK_WEB_BASE="$web_base" \
        exec "$launcher" > "$work/launcher.log" 2>&1) &
    launcher_pid=$!
    window=$(xvfb_wait_window "Tesk Zelkrin" 60) || fail "no launcher window"
}

launcher_ended() { ! kill -0 "$launcher_pid" 2> /dev/null; }

finish_launcher() {
    wait_for 60 launcher_ended || fail "the launcher did not end"
    local status=0
    wait "$launcher_pid" || status=$?
    launcher_pid=
    [ "$status" -eq 0 ] || fail "the launcher exited with $status"
}

# Clicks the button whose centre lies at (x, y) dialog units of the 443 x 331 template.
click_at_units() {
    local x=$1 y=$2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" $((x * WIDTH / 443)) $((y * HEIGHT / 331)) click 1
}
click_fullscreen() { click_at_units 52 317; }
click_windowed() { click_at_units 145 317; }
click_settings() { click_at_units 243 317; }
click_readme() { click_at_units 319 317; }
click_exit() { click_at_units 404 317; }

started_lines() { wc -l < "$work/started"; }
has_started() { [ "$(started_lines)" -ge "$1" ]; }

expect_started() {
    local expected=$1 actual
    actual=$(cat "$work/started")
    [ "$actual" = "$expected" ] || fail "started: expected '$expected', got '$actual'"
}

page_pixel() {
    import -window "$window" "$work/shot.png" 2> /dev/null || return 1
    local x=$((220 * WIDTH / 443)) y=$((250 * HEIGHT / 331))
    convert "$work/shot.png" -format "%[fx:int(255*p{$x,$y}.r)],%[fx:int(255*p{$x,$y}.g)],%[fx:int(255*p{$x,$y}.b)]" info:
}
page_is_shown() { [ "$(page_pixel)" = "16,160,64" ]; }

check_page_and_keep_screenshot() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    wait_for 60 page_is_shown || fail "the splash page is not shown (pixel $(page_pixel))"
    mkdir -p "$artifacts"
    cp "$work/shot.png" "$artifacts/launcher.png"
}

xvfb_start 1024x768 || exit 1
trap cleanup EXIT
make_game_folder
start_server

start_launcher
check_page_and_keep_screenshot
icon=$(xprop -id "$window" _NET_WM_ICON)
[[ $icon == *"Icon (64 x 64)"* ]] || fail "the window has no program icon"
click_fullscreen
finish_launcher
wait_for 20 has_started 1 || fail "the full-screen game did not start"
expect_started "fullscreen-game"

start_launcher
click_windowed
finish_launcher
wait_for 20 has_started 1 || fail "the windowed game did not start"
expect_started "windowed-game"

start_launcher
click_exit
finish_launcher
wait_for 20 has_started 1 || fail "the statistics page was not opened"
expect_started "xdg-open [$web_base/stats/teskzelkrin.html]"

start_launcher
click_settings
wait_for 20 has_started 1 || fail "the settings tool did not start"
click_readme
wait_for 20 has_started 2 || fail "the read-me file was not opened"
click_settings
wait_for 20 has_started 3 || fail "the settings tool did not start again"
launcher_ended && fail "the dialog closed after Game Settings or Readme.txt"
click_exit
finish_launcher
wait_for 20 has_started 4 || fail "the statistics page was not opened"
expect_started "settings
xdg-open [./READ ME.txt]
settings
xdg-open [$web_base/stats/teskzelkrin.html]"

echo "launcher end to end: passed"
