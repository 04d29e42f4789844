#!/bin/sh
# What the release build's optimisations are worth: the plain build, link-time optimisation
# alone, link-time plus profile-guided optimisation (tools/release-build.sh), and those for this
# machine's processor (the build `make run` makes), each in its own
# directory under OUT. In one run, taking turns so that a busy spell of the machine falls on all
# of them: osprel-tool bench three times per build beside Stockfish's own bench (medians of
# three), the instructions and cycles perf counts of those runs, then bulk perft against
# Stockfish's go perft. Prints figures only; nothing here passes or fails on speed.
#   usage: build_bench.sh [OUT]   (JOBS: parallel build jobs; BENCH_RUNS: runs per build)
set -eu
src=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$src/build-speed}
runs=${BENCH_RUNS:-3}
stockfish=${STOCKFISH:-/usr/games/stockfish}
export JOBS="${JOBS:-4}"

builds="plain lto lto+pgo lto+pgo+native"
mkdir -p "$out"
log=$out/build.log
dir_of() { echo "$out/$(echo "$1" | tr + -)"; }
for b in $builds; do
    case $b in
    plain) LTO=OFF PGO=OFF sh "$src/tools/release-build.sh" "$(dir_of $b)" -DOSPREL_TESTS=OFF ;;
    lto) LTO=ON PGO=OFF sh "$src/tools/release-build.sh" "$(dir_of $b)" -DOSPREL_TESTS=OFF ;;
    lto+pgo) LTO=ON PGO=ON sh "$src/tools/release-build.sh" "$(dir_of $b)" -DOSPREL_TESTS=OFF ;;
    lto+pgo+native) NATIVE=ON LTO=ON PGO=ON sh "$src/tools/release-build.sh" "$(dir_of $b)" -DOSPREL_TESTS=OFF ;;
    esac >"$log" 2>&1 || { cat "$log"; exit 1; }
    grep -q "^pgo USE" "$(dir_of $b)/osprel-build.txt" || [ "$b" = plain ] || [ "$b" = lto ] ||
        echo "note: $b built without a profile (see $(dir_of $b)/osprel-build.txt)"
done

# perf counts instructions and cycles where the machine exposes its hardware counters (a
# virtual machine often does not).
perf_ok=no
if command -v perf >/dev/null 2>&1 &&
    perf stat -x, -e instructions true 2>&1 >/dev/null | grep -q '^[0-9]'; then
    perf_ok=yes
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run=1
while [ "$run" -le "$runs" ]; do
    for b in $builds; do
        tool=$(dir_of $b)/osprel-tool
        name=$(echo "$b" | tr + -)
        if [ "$perf_ok" = yes ]; then
            perf stat -x, -e instructions,cycles -o "$tmp/perf" "$tool" bench >"$tmp/out"
            awk -F, '$3 ~ /^instructions/ {i = $1} $3 ~ /^cycles/ {c = $1}
                END {print i, c}' "$tmp/perf" >>"$tmp/$name.perf"
        else
            "$tool" bench >"$tmp/out"
        fi
        line=$(grep '^bench nodes' "$tmp/out")
        echo "$line" | awk '{print $3}' >>"$tmp/$name.nodes"
        echo "$line" | awk '{print $7}' >>"$tmp/$name.nps"
    done
    if [ -x "$stockfish" ]; then
        "$stockfish" bench 16 1 13 default depth 2>&1 >/dev/null |
            awk -F: '/Nodes\/second/ {gsub(/ /, "", $2); print $2}' >>"$tmp/stockfish.nps"
    fi
    run=$((run + 1))
done

median() { sort -n "$1" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
sf_nps=0
[ -s "$tmp/stockfish.nps" ] && sf_nps=$(median "$tmp/stockfish.nps")
echo "osprel-tool bench (default depth), median of $runs runs; stockfish bench 16 1 13 in the same run"
printf '%-16s %12s %14s %16s %16s %6s\n' build nodes nps "/stockfish" instructions IPC
for b in $builds; do
    name=$(echo "$b" | tr + -)
    nps=$(median "$tmp/$name.nps")
    nodes=$(sort -u "$tmp/$name.nodes" | tr '\n' ' ')
    ins=-
    ipc=-
    if [ "$perf_ok" = yes ]; then
        awk '{print $1}' "$tmp/$name.perf" >"$tmp/i"
        awk '$2 > 0 {printf "%.3f\n", $1 / $2}' "$tmp/$name.perf" >"$tmp/c"
        ins=$(median "$tmp/i")
        ipc=$(median "$tmp/c")
    fi
    ratio=$(awk -v a="$nps" -v b="$sf_nps" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    printf '%-16s %12s %14s %16s %16s %6s\n' "$b" "$nodes" "$nps" "$ratio" "$ins" "$ipc"
done
[ "$sf_nps" != 0 ] && printf '%-16s %12s %14s\n' stockfish "" "$sf_nps"

if [ "$perf_ok" = no ]; then
    echo "perf stat: no hardware counters on this machine (instructions and cycles not supported)"
    # Instructions still count exactly under valgrind, whatever the machine's load; the search
    # bench runs at a lower depth there to keep the run short.
    if command -v valgrind >/dev/null 2>&1; then
        echo "instructions counted by valgrind instead: bench 6, and perft 4 --bulk of the second reference position"
        # In place of instructions per cycle: the same bench 6 run natively, its processor time
        # (perf's task-clock, a software event, median of BENCH_RUNS runs) and the instructions
        # per second that gives; and per cycle at the clock /proc/cpuinfo names, an estimate only,
        # since a virtual machine may run its processor faster or slower than that.
        mhz=$(awk -F: '/^cpu MHz/ {gsub(/ /, "", $2); print $2; exit}' /proc/cpuinfo 2>/dev/null || true)
        printf '%-16s %16s %16s %10s %10s %12s\n' build "bench 6" "perft 4 bulk" "cpu ms" "Ginstr/s" \
            "IPC@${mhz:-?}MHz"
        for b in $builds; do
            tool=$(dir_of $b)/osprel-tool
            count() {
                valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$tool" "$@" 2>&1 >/dev/null |
                    awk '/I *refs:/ {gsub(/,/, "", $NF); print $NF}'
            }
            bench_ins=$(count bench 6)
            rm -f "$tmp/ms"
            run=1
            while [ "$run" -le "$runs" ] && command -v perf >/dev/null 2>&1; do
                perf stat -x, -e task-clock -o "$tmp/tc" "$tool" bench 6 >/dev/null 2>&1 &&
                    awk -F, '$3 ~ /^task-clock/ {print $1}' "$tmp/tc" >>"$tmp/ms"
                run=$((run + 1))
            done
            ms=-
            gips=-
            ipc=-
            if [ -s "$tmp/ms" ]; then
                ms=$(median "$tmp/ms")
                gips=$(awk -v i="$bench_ins" -v t="$ms" 'BEGIN { printf "%.3f", i / t / 1e6 }')
                [ -n "$mhz" ] && ipc=$(awk -v i="$bench_ins" -v t="$ms" -v f="$mhz" \
                    'BEGIN { printf "%.2f", i / (t / 1000 * f * 1e6) }')
            fi
            printf '%-16s %16s %16s %10s %10s %12s\n' "$b" "$bench_ins" \
                "$(count perft 4 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1' --bulk)" \
                "$ms" "$gips" "$ipc"
        done
    fi
fi

if command -v node >/dev/null 2>&1; then
    set --
    for b in $builds; do set -- "$@" "$b=$(dir_of $b)/osprel-tool"; done
    PERFT_BENCH_RUNS=$runs node "$src/tests/bench/perft_bench.mjs" "$@"
fi
