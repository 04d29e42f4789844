#!/usr/bin/env bash
# Runs every fuzz target of the fuzzing build for FUZZ_SECONDS seconds, all at once, each on a
# scratch copy of its committed corpus. A fault leaves the input in build-fuzz/artifacts/; add
# it to tests/fuzz/corpus/<target>/ once it is fixed, so the default test run replays it.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
mkdir -p "$BUILD/artifacts" "$BUILD/logs"
pids=()
names=()
for target in "$BUILD"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    work="$BUILD/corpus/$name"
    mkdir -p "$work"
    [ -d "tests/fuzz/corpus/$name" ] && cp -n "tests/fuzz/corpus/$name"/* "$work"/ 2>/dev/null || true
    dict=()
    [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
    "$target" "$work" "${dict[@]}" -max_total_time="$SECONDS_EACH" -timeout=20 \
        -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$BUILD/artifacts/$name-" >"$BUILD/logs/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$BUILD/logs/${names[$i]}.log" | grep -o '[0-9]*$' || echo '?')
    echo "fuzz_${names[$i]}: $result, $runs executions, corpus $(ls "$BUILD/corpus/${names[$i]}" | wc -l) inputs (log $BUILD/logs/${names[$i]}.log)"
done
exit $status
