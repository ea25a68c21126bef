#!/usr/bin/env bash
# Configures and builds the project: build/ (plain, optimised with debug
# information) and, with --all, also
# build-asan/ (AddressSanitizer + UndefinedBehaviorSanitizer) and build-fuzz/
# (libFuzzer targets, clang).
set -euo pipefail
cd "$(dirname "$0")/.."

configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 ||
        { cat "$dir.configure.log"; exit 1; }
    cmake --build "$dir"
}

configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ "${1:-}" = "--all" ]; then
    configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON
    configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Debug -DENGINE_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
fi
