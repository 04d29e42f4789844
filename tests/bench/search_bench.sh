#!/bin/sh
# Search speed: osprel-tool bench and Stockfish's own bench in the same run, side by side.
# Prints figures only; nothing here passes or fails on speed.
#   usage: search_bench.sh OSPREL_TOOL [DEPTH]
set -eu
tool=$1
depth=${2:-}
stockfish=${STOCKFISH:-/usr/games/stockfish}

osprel_line=$("$tool" bench $depth | grep '^bench nodes')
osprel_nodes=$(echo "$osprel_line" | awk '{print $3}')
osprel_ms=$(echo "$osprel_line" | awk '{print $5}')
osprel_nps=$(echo "$osprel_line" | awk '{print $7}')

echo "osprel    nodes $osprel_nodes time ${osprel_ms} ms nps $osprel_nps"
if [ ! -x "$stockfish" ]; then
    echo "stockfish not found at $stockfish: no comparison"
    exit 0
fi
# One thread and 16 MB, Stockfish's default bench positions and depth.
sf_out=$("$stockfish" bench 16 1 13 default depth 2>&1 >/dev/null)
sf_nodes=$(echo "$sf_out" | awk -F: '/Nodes searched/ {gsub(/ /, "", $2); print $2}')
sf_ms=$(echo "$sf_out" | awk -F: '/Total time/ {gsub(/ /, "", $2); print $2}')
sf_nps=$(echo "$sf_out" | awk -F: '/Nodes\/second/ {gsub(/ /, "", $2); print $2}')
echo "stockfish nodes $sf_nodes time ${sf_ms} ms nps $sf_nps"
awk -v a="$osprel_nps" -v b="$sf_nps" 'BEGIN { if (b > 0) printf "nps ratio osprel/stockfish %.2f\n", a / b }'
