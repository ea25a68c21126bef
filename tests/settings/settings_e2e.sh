#!/usr/bin/env bash
# End-to-end test of the settings program on a private Xvfb display.
# Usage: settings_e2e.sh <settings program> <artifact folder> accept|missing-file|no-display
#   accept:       clicks controls in a game folder, presses Accept, compares
#                 the written files byte for byte; keeps a screenshot.
#   missing-file: without setup.ini only the "Missing file!" message appears;
#                 the program ends once it is answered.
#   no-display:   without a display the program says so and ends at once.
set -euo pipefail
program=$1
artifacts=$2
scenario=$3

source "$(dirname "$0")/../support/xvfb.sh"
export NO_AT_BRIDGE=1
xvfb_start 1024x768
game=$(mktemp -d)
trap 'xvfb_stop; rm -rf "$game"' EXIT
cd "$game"
xdotool mousemove 0 0

fail() {
    echo "settings e2e: $*" >&2
    exit 1
}

# Waits for the program to end; sets exit_code.
wait_exit() {
    local pid=$1
    for _ in $(seq 1 200); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2> /dev/null && fail "the program did not end"
    exit_code=0
    wait "$pid" || exit_code=$?
}

# Answers a message box with the keyboard.
press_return_on() {
    local id=$1
    timeout 10 xdotool windowfocus --sync "$id" || fail "the window never took the keyboard focus"
    xdotool key Return
}

# Clicks the middle of a control given by its client rectangle in pixels.
click_control() {
    local id=$1 left=$2 top=$3 right=$4 bottom=$5
    xdotool mousemove --window "$id" $(((left + right) / 2)) $(((top + bottom) / 2)) click 1
}

# Saves the window once it has been drawn (more than a handful of colours).
screenshot() {
    local id=$1 file=$2
    mkdir -p "$(dirname "$file")"
    for _ in $(seq 1 100); do
        import -window "$id" "$file"
        [ "$(convert "$file" -format %k info:)" -gt 16 ] && return 0
        sleep 0.05
    done
    fail "the window was never drawn"
}

accept() {
    printf '; written by setup.exe\r\nwidth=800,height=600\r\nname="Tesk Zelkrin"\r\n\r\n' > setup.ini
    printf 'dynamiclighting=1\r\ndividetexturesize=2\r\nproducelogfiles=0\r\npostprocessing=1' >> setup.ini
    "$program" &
    local pid=$!
    local id
    id=$(xvfb_wait_window "Game Settings")
    screenshot "$id" "$artifacts/settings.png"

    timeout 10 xdotool windowfocus --sync "$id" || fail "the window never took the keyboard focus"
    xdotool key Escape
    click_control "$id" 32 80 137 97     # Dynamic Lighting: checked -> clear
    click_control "$id" 120 112 169 129  # Low
    click_control "$id" 32 144 345 161   # log file: clear -> checked
    xdotool search --onlyvisible --name "Game Settings" > /dev/null ||
        fail "Escape closed the window"
    click_control "$id" 296 184 361 209  # Accept

    local saved
    saved=$(xvfb_wait_window "Settings Saved")
    press_return_on "$saved"
    wait_exit "$pid"
    [ "$exit_code" -eq 0 ] || fail "exit code $exit_code after Accept"

    printf '; written by setup.exe\r\nwidth=800,height=600\r\nname="Tesk Zelkrin"\r\n\r\n' > expected
    printf 'dynamiclighting=0\r\ndividetexturesize=4\r\nproducelogfiles=1\r\npostprocessing=1\r\n' >> expected
    cmp setup.ini expected || fail "setup.ini differs from the expected bytes"
    cmp setup.tmp setup.ini || fail "setup.tmp differs from setup.ini"
}

missing_file() {
    "$program" &
    local pid=$!
    local id
    id=$(xvfb_wait_window "Missing file!")
    if xdotool search --onlyvisible --name "Game Settings" > /dev/null; then
        fail "the settings window was shown"
    fi
    press_return_on "$id"
    wait_exit "$pid"
    [ "$exit_code" -eq 1 ] || fail "exit code $exit_code without setup.ini"
    [ ! -e setup.ini ] && [ ! -e setup.tmp ] || fail "files were written"
}

no_display() {
    printf 'dynamiclighting=1\r\n' > setup.ini
    exit_code=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2> errors || exit_code=$?
    [ "$exit_code" -eq 1 ] || fail "exit code $exit_code without a display"
    grep -q "no display" errors || fail "no word about the missing display"
    [ ! -e setup.tmp ] || fail "files were written"
}

case $scenario in
    accept) accept ;;
    missing-file) missing_file ;;
    no-display) no_display ;;
    *) fail "unknown scenario $scenario" ;;
esac
echo "settings e2e: $scenario passed"
