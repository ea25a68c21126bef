#!/usr/bin/env bash
# Sourced by end-to-end tests: starts a private Xvfb server on a free display,
# exports DISPLAY, and stops the server when the sourcing script exits.
# Usage: source tests/support/xvfb.sh; xvfb_start [WIDTHxHEIGHT]

xvfb_start() {
    local size=${1:-1280x1024}
    local display
    for display in $(seq 90 190); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] && continue
        Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp > /dev/null 2>&1 &
        XVFB_PID=$!
        local waited=0
        while [ ! -e "/tmp/.X11-unix/X$display" ]; do
            if ! kill -0 "$XVFB_PID" 2> /dev/null; then
                break
            fi
            sleep 0.1
            waited=$((waited + 1))
            [ "$waited" -gt 100 ] && break
        done
        if [ -e "/tmp/.X11-unix/X$display" ] && kill -0 "$XVFB_PID" 2> /dev/null; then
            export DISPLAY=":$display"
            trap xvfb_stop EXIT
            return 0
        fi
        kill "$XVFB_PID" 2> /dev/null
    done
    echo "xvfb: no display could be started" >&2
    return 1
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
