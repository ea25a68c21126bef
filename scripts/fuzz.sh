#!/usr/bin/env bash
# Runs every fuzz target of build-fuzz/ for a bounded time on its seed corpus
# (fuzz/corpus/<target>/). Crashes are left in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
mkdir -p build-fuzz/artifacts
shopt -s nullglob
for target in build-fuzz/bin/fuzz_*; do
    name=$(basename "$target")
    work=$(mktemp -d)
    cp -r "fuzz/corpus/$name/." "$work/" 2>/dev/null || true
    echo "fuzz: $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=build-fuzz/artifacts/"$name"- -print_final_stats=1 \
        "$work" > "build-fuzz/artifacts/$name.log" 2>&1 ||
        { tail -40 "build-fuzz/artifacts/$name.log"; rm -rf "$work"; exit 1; }
    grep -E '^stat::number_of_executed_units' "build-fuzz/artifacts/$name.log" || true
    rm -rf "$work"
done
