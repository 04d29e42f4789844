#!/usr/bin/env bash
# make fuzz-long: every fuzz target of the fuzzing build runs long, all at the same time, each on
# a scratch copy of its committed corpus (in $BUILD/long/<target>/). A target that runs fast
# enough stops after FUZZ_LONG_RUNS executions; the slow ones (FUZZ_LONG_TIMED, the command
# loop) run for FUZZ_LONG_SECONDS instead. Each target uses FUZZ_LONG_JOBS processes (or
# FUZZ_LONG_JOBS_<target>), so the run takes that many cores per target. A run goes on past a
# fault, keeping every failing input in $BUILD/long/<target>/ (crash-*, timeout-*, oom-*).
#
# At the end the inputs that add coverage to the committed corpus are merged into it
# (tests/fuzz/corpus/<target>/, chosen by libFuzzer's merge), and one line per target says
# what the run did: executions, time, executions per second, corpus files added, faults.
#
#   FUZZ_LONG_TARGETS     the targets to run (default: all of them)
#   FUZZ_LONG_RUNS        executions of each counted target (default 100000000)
#   FUZZ_LONG_SECONDS     seconds of each timed target (default 3600)
#   FUZZ_LONG_TIMED       the targets that run for a time (default: command)
#   FUZZ_LONG_MAX_SECONDS a time limit on the counted targets too (default 0: none)
#   FUZZ_LONG_JOBS        processes per target (default 1; FUZZ_LONG_JOBS_<target> for one)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${BUILD:-build-fuzz}
RUNS=${FUZZ_LONG_RUNS:-100000000}
TIMED_SECONDS=${FUZZ_LONG_SECONDS:-3600}
TIMED=" ${FUZZ_LONG_TIMED:-command} "
MAX_SECONDS=${FUZZ_LONG_MAX_SECONDS:-0}
JOBS=${FUZZ_LONG_JOBS:-1}
OUT=$BUILD/long

targets=()
for target in "$BUILD"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    if [ -n "${FUZZ_LONG_TARGETS:-}" ] && [[ " $FUZZ_LONG_TARGETS " != *" $name "* ]]; then
        continue
    fi
    targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-long: no fuzz target in $BUILD" >&2; exit 1; }

pids=()
for name in "${targets[@]}"; do
    dir="$OUT/$name"
    rm -rf "$dir"
    mkdir -p "$dir/corpus"
    [ -d "tests/fuzz/corpus/$name" ] && cp "tests/fuzz/corpus/$name"/* "$dir/corpus"/ 2>/dev/null || true
    jobs_var="FUZZ_LONG_JOBS_$name"
    jobs=${!jobs_var:-$JOBS}
    limit=(-runs="$RUNS")
    [ "$MAX_SECONDS" -gt 0 ] && limit+=(-max_total_time="$MAX_SECONDS")
    [[ "$TIMED" == *" $name "* ]] && limit=(-max_total_time="$TIMED_SECONDS")
    dict=()
    [ -f "tests/fuzz/$name.dict" ] && dict=(-dict="tests/fuzz/$name.dict")
    # Fork mode, also with one job: the fuzzing runs in child processes that the parent
    # restarts, so that the run goes on after a fault and counts the faults by kind.
    echo "fuzz_$name: ${limit[*]#-}, $jobs job(s), log $dir/log"
    "$BUILD/tests/fuzz/fuzz_$name" "$dir/corpus" "${dict[@]}" "${limit[@]}" -fork="$jobs" \
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -timeout=20 -rss_limit_mb=4096 \
        -max_len=4096 -artifact_prefix="$dir/" >"$dir/log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

status=0
for name in "${targets[@]}"; do
    dir="$OUT/$name"
    committed="tests/fuzz/corpus/$name"
    mkdir -p "$committed"
    before=$(find "$committed" -type f | wc -l)
    # Edges only (no hit counts): a file joins the corpus when it reaches code the corpus does
    # not, which keeps the committed corpus small.
    "$BUILD/tests/fuzz/fuzz_$name" -merge=1 -use_counters=0 -timeout=20 -rss_limit_mb=4096 \
        -max_len=4096 "$committed" "$dir/corpus" >"$dir/merge.log" 2>&1 || echo "fuzz_$name: merge failed, see $dir/merge.log"
    added=$(($(find "$committed" -type f | wc -l) - before))
    # The fork loop's last status line: "#<runs>: cov: .. oom/timeout/crash: a/b/c time: <s>s".
    last=$(grep -a '^#[0-9]*: cov:' "$dir/log" | tail -1 || true)
    runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    time=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")
    faults=$(sed -n 's/.*oom\/timeout\/crash: \([0-9]*\/[0-9]*\/[0-9]*\).*/\1/p' <<<"$last")
    kept=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
        -o -name 'leak-*' \) | wc -l)
    rate=0
    [ -n "$runs" ] && [ -n "$time" ] && [ "$time" -gt 0 ] && rate=$((runs / time))
    echo "fuzz_$name: ${runs:-?} executions in ${time:-?} s ($rate exec/s), $added corpus files" \
        "added, oom/timeout/crash ${faults:-?}, $kept failing inputs kept in $dir"
    if [ "$kept" -gt 0 ] || [ -z "$faults" ] || [ "$faults" != "0/0/0" ]; then status=1; fi
done
exit $status
