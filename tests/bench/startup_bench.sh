#!/bin/sh
# Memory and start-up of the engine as a whole process: the resident set once it has answered
# isready at Hash 16 (the tables made), and the time from starting it to its uciok (and exit on
# quit) over many runs, with hyperfine where it is installed. Prints figures only (Linux: the
# resident set is read from /proc).
#   usage: startup_bench.sh OSPREL [RUNS]
set -eu
engine=$1
runs=${2:-500}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The engine reads a FIFO held open here, so that it stays alive while its status is read.
mkfifo "$tmp/in"
"$engine" <"$tmp/in" >"$tmp/out" &
pid=$!
exec 3>"$tmp/in"
wait_for() {
    n=0
    until grep -q "^$1\$" "$tmp/out"; do
        n=$((n + 1))
        [ "$n" -le 1000 ] || { echo "no $1 from $engine"; exit 1; }
        sleep 0.01
    done
}
rss() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
printf 'uci\n' >&3
wait_for uciok
after_uci=$(rss)
printf 'setoption name Hash value 16\nisready\n' >&3
wait_for readyok
after_ready=$(rss)
printf 'position startpos\ngo depth 8\n' >&3
wait_for 'bestmove .*'
after_go=$(rss)
printf 'quit\n' >&3
exec 3>&-
wait "$pid"
echo "resident set: $after_uci kB after uciok, $after_ready kB after isready at Hash 16, $after_go kB after go depth 8"

printf 'uci\nquit\n' >"$tmp/uci"
if command -v hyperfine >/dev/null 2>&1; then
    # hyperfine subtracts the time of starting the shell that does the redirection.
    hyperfine --style none --warmup 20 --runs "$runs" --export-json "$tmp/h.json" \
        "$engine < $tmp/uci" >/dev/null 2>&1
    tr -d ' \n' <"$tmp/h.json" | awk -v runs="$runs" '{
        match($0, /"median":[0-9.e-]+/); median = substr($0, RSTART + 9, RLENGTH - 9)
        match($0, /"mean":[0-9.e-]+/); mean = substr($0, RSTART + 7, RLENGTH - 7)
        match($0, /"min":[0-9.e-]+/); least = substr($0, RSTART + 6, RLENGTH - 6)
        printf "start to uciok and exit (hyperfine, %d runs): median %.2f ms, mean %.2f ms, min %.2f ms\n",
            runs, median * 1000, mean * 1000, least * 1000 }'
else
    # Without hyperfine: the mean over the runs, the start of a shell included.
    start=$(date +%s%N)
    i=0
    while [ "$i" -lt "$runs" ]; do
        "$engine" <"$tmp/uci" >/dev/null
        i=$((i + 1))
    done
    end=$(date +%s%N)
    awk -v t="$((end - start))" -v runs="$runs" \
        'BEGIN { printf "start to uciok and exit (%d runs, no hyperfine): mean %.2f ms\n", runs, t / runs / 1e6 }'
fi
