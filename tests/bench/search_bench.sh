#!/bin/sh
# Search speed: osprel-tool bench and Stockfish's own bench in the same run, side by side.
# Each runs SEARCH_BENCH_RUNS times (3 by default), taking turns so that a busy spell of the
# machine falls on both; the medians and their ratio are printed. Prints figures only: nothing
# here passes or fails on speed.
#   usage: search_bench.sh OSPREL_TOOL [DEPTH]
set -eu
tool=$1
depth=${2:-}
stockfish=${STOCKFISH:-/usr/games/stockfish}
runs=${SEARCH_BENCH_RUNS:-3}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

have_sf=1
[ -x "$stockfish" ] || have_sf=0
osprel_all=
sf_all=
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    line=$("$tool" bench $depth | grep '^bench nodes')
    nodes=$(echo "$line" | awk '{print $3}')
    nps=$(echo "$line" | awk '{print $7}')
    osprel_all="$osprel_all $nps"
    echo "run $i osprel    nodes $nodes time $(echo "$line" | awk '{print $5}') ms nps $nps"
    if [ "$have_sf" = 1 ]; then
        # One thread and 16 MB, Stockfish's default bench positions and depth.
        out=$("$stockfish" bench 16 1 13 default depth 2>&1 >/dev/null)
        sf_nps=$(echo "$out" | awk -F: '/Nodes\/second/ {gsub(/ /, "", $2); print $2}')
        sf_all="$sf_all $sf_nps"
        echo "run $i stockfish nodes $(echo "$out" | awk -F: '/Nodes searched/ {gsub(/ /, "", $2); print $2}')" \
            "time $(echo "$out" | awk -F: '/Total time/ {gsub(/ /, "", $2); print $2}') ms nps $sf_nps"
    fi
done
osprel_median=$(echo "$osprel_all" | tr ' ' '\n' | grep . | median)
echo "osprel    nps median of $runs: $osprel_median"
if [ "$have_sf" = 0 ]; then
    echo "stockfish not found at $stockfish: no comparison"
    exit 0
fi
sf_median=$(echo "$sf_all" | tr ' ' '\n' | grep . | median)
echo "stockfish nps median of $runs: $sf_median"
awk -v a="$osprel_median" -v b="$sf_median" 'BEGIN { if (b > 0) printf "nps ratio osprel/stockfish (medians) %.2f\n", a / b }'
