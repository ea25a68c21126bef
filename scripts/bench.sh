#!/usr/bin/env bash
# Runs every benchmark of build/ (optimised). With --smoke each runs once,
# briefly, only to show that it still works; without it, the full runs whose
# ratios and work counts are the measurements (pin to one idle core for
# figures worth quoting, e.g. `taskset -c 2 scripts/bench.sh`).
set -euo pipefail
cd "$(dirname "$0")/.."
shopt -s nullglob
for bench in build/bin/*_bench; do
    echo "bench: $(basename "$bench")"
    if [ "${1:-}" = "--smoke" ]; then
        "$bench" --smoke > "build/$(basename "$bench").smoke.log" 2>&1 ||
            { cat "build/$(basename "$bench").smoke.log"; exit 1; }
        grep -E '^ratio ' "build/$(basename "$bench").smoke.log" || true
    else
        "$bench"
    fi
done
