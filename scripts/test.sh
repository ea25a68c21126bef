#!/usr/bin/env bash
# Installs what the project needs, builds every configuration and runs every
# test: the sanitizer build, the fuzz targets, one short run of each
# benchmark, then the plain build, whose CTest summary ends the output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh --all
jobs=$(nproc)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
ctest --test-dir build-asan --output-on-failure -j "$jobs"
bash scripts/fuzz.sh
bash scripts/bench.sh --smoke
ctest --test-dir build --output-on-failure -j "$jobs"
