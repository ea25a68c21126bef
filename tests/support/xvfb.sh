#!/usr/bin/env bash
# Sourced by end-to-end tests: starts a private Xvfb server on a free display,
# exports DISPLAY, and stops the server when the sourcing script exits.
# Usage: source tests/support/xvfb.sh; xvfb_start [WIDTHxHEIGHT]

xvfb_start() {
    local size=${1:-1280x1024}
    local number_file
    number_file=$(mktemp)
    # Xvfb picks a free display itself and writes its number once it is ready,
    # so that servers started side by side never race for the same display.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$number_file" > /dev/null 2>&1 &
    XVFB_PID=$!
    local waited=0
    while [ "$(wc -l < "$number_file")" -lt 1 ]; do
        if ! kill -0 "$XVFB_PID" 2> /dev/null || [ "$waited" -gt 200 ]; then
            rm -f "$number_file"
            xvfb_stop
            echo "xvfb: no display could be started" >&2
            return 1
        fi
        sleep 0.05
        waited=$((waited + 1))
    done
    export DISPLAY=":$(head -n 1 "$number_file")"
    rm -f "$number_file"
    trap xvfb_stop EXIT
}

xvfb_stop() {
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2> /dev/null && wait "$XVFB_PID" 2> /dev/null
    XVFB_PID=
}

# Waits until a window whose name matches $1 is visible; prints its id.
xvfb_wait_window() {
    local name=$1 timeout=${2:-30} id
    for _ in $(seq 1 $((timeout * 10))); do
        id=$(xdotool search --onlyvisible --name "$name" 2> /dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "xvfb: no window named '$name' within ${timeout}s" >&2
    return 1
}
