#!/bin/sh
# The release build, in one build directory: optimisation level 3, the C++ runtime linked in,
# link-time optimisation and profile-guided optimisation. A first build of osprel and
# osprel-tool is instrumented; a training run (the search bench at a lower depth and bulk perft
# on a few positions) writes its execution profile; the same objects are then built again,
# optimised with it. Where the compiler lacks one of these CMake says so and the build goes on
# without it.
#   usage: release-build.sh BUILD_DIR [CMAKE_ARG ...]
#   environment: JOBS (parallel jobs), LTO=OFF and PGO=OFF for the plain build
set -eu
dir=$1
shift
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
lto=${LTO:-ON}
pgo=${PGO:-ON}
stamp=$dir/release-build.stamp

# The two stages recompile everything, so they run only when a source file or the settings
# changed since the last complete build.
settings="lto $lto pgo $pgo: $*"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$settings" ] && [ -x "$dir/osprel" ] &&
    [ -z "$(find "$src" \( -name 'build*' -o -name .git -o -name node_modules \) -prune -o \
        -type f -newer "$stamp" -print | head -n 1)" ]; then
    echo "$dir is up to date"
    exit 0
fi
rm -f "$stamp"

configure() {
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOSPREL_OPT_LEVEL=3 -DOSPREL_STATIC_CXX=ON \
        -DOSPREL_LTO="$lto" "$@"
}

if [ "$pgo" = ON ]; then
    configure -DOSPREL_PGO=GENERATE "$@"
    if grep -q '^pgo GENERATE' "$dir/osprel-build.txt"; then
        profile=$(sed -n 's/^pgo-dir //p' "$dir/osprel-build.txt")
        rm -rf "$profile"
        cmake --build "$dir" -j"$jobs" --target osprel osprel-tool
        echo "training run for the profile-guided build"
        tool=$dir/osprel-tool
        "$tool" bench 7 >/dev/null
        "$tool" perft 5 >/dev/null
        while read -r depth fen; do
            "$tool" perft "$depth" "$fen" --bulk >/dev/null
        done <<'EOF'
5 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
4 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
5 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
4 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
4 rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8
EOF
        configure -DOSPREL_PGO=USE "$@"
    fi
else
    configure -DOSPREL_PGO=OFF "$@"
fi
cmake --build "$dir" -j"$jobs"
cat "$dir/osprel-build.txt"
echo "$settings" >"$stamp"
