#!/bin/sh
# The release build, in one build directory: optimisation level 3, the C++ runtime linked in,
# link-time optimisation, code for this machine's processor (NATIVE=ON) and profile-guided
# optimisation. A first build of osprel and osprel-tool is instrumented; a training run (the
# search bench at a lower depth and bulk perft on a few positions) writes its execution profile;
# the same objects are then built again, optimised with it.
#
# Every stage is checked as it runs. When one fails (configure, the instrumented build, the
# training run, the optimised build, or the final check), the build falls back to the next
# simpler one: this processor without the profile, then portable code, then the plain build,
# and prints one line saying what it dropped and why (the first line of the error). An
# optimisation the compiler lacks is left out the same way, with CMake's reason. The build ends
# by checking that the engine answers uci and that its bench gives the search's signature;
# osprel-build.txt in the build directory says what the engine was built with.
#   usage: release-build.sh BUILD_DIR [CMAKE_ARG ...]
#   environment: JOBS (parallel jobs); LTO, PGO (ON by default) and NATIVE (OFF by default),
#   each ON or OFF; LTO=OFF PGO=OFF NATIVE=OFF is the plain build
set -eu
if [ $# -lt 1 ]; then
    echo "usage: release-build.sh BUILD_DIR [CMAKE_ARG ...]" >&2
    exit 2
fi
dir=$1
shift
src=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# A misspelt setting is an error: building something else than what was asked, quietly, would
# leave the user with an engine that is not the one they think.
setting() {
    case $2 in
    ON | on | On) echo ON ;;
    OFF | off | Off) echo OFF ;;
    *)
        echo "release-build.sh: $1=$2 is not a setting: use $1=ON or $1=OFF" >&2
        return 1
        ;;
    esac
}
lto=$(setting LTO "${LTO:-ON}") || exit 2
pgo=$(setting PGO "${PGO:-ON}") || exit 2
native=$(setting NATIVE "${NATIVE:-OFF}") || exit 2
case $jobs in
'' | *[!0-9]* | 0)
    echo "release-build.sh: JOBS=$jobs is not a number of jobs" >&2
    exit 2
    ;;
esac
for arg in "$@"; do
    case $arg in
    -DOSPREL_LTO=* | -DOSPREL_PGO=* | -DOSPREL_NATIVE=*)
        echo "release-build.sh: $arg: set LTO, PGO and NATIVE in the environment instead" >&2
        exit 2
        ;;
    esac
done

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
stamp=$dir/release-build.stamp
info=$dir/osprel-build.txt
log=$dir/release-build.log
stage_log=$dir/release-stage.log

# The stages recompile everything, so they run only when a source file or the settings changed
# since the last complete build.
settings="lto $lto pgo $pgo native $native: $*"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$settings" ] && [ -x "$dir/osprel" ] &&
    [ -z "$(find "$src" \( -name 'build*' -o -name .git -o -name node_modules \) -prune -o \
        -type f -newer "$stamp" -print | head -n 1)" ]; then
    echo "$dir is up to date"
    sed -n 's/^fallback /release build: /p' "$info"
    exit 0
fi
rm -f "$stamp"
: >"$log"

say() { echo "release build: $*"; }

# The first line of a failed stage's output that tells why: the compiler's or the linker's
# error, CMake's, else the last line.
first_error() {
    line=$(grep -v -i 'warning' "$1" | grep -v -E '^g?make(\[[0-9]+\])?: ' |
        grep -m 1 -E ': (fatal )?error|(^|/|-)ld(\.[a-z]+)?: |collect2|undefined reference|CMake Error|Error [0-9]' ||
        true)
    [ -n "$line" ] || line=$(grep -v -E '^g?make(\[[0-9]+\])?: ' "$1" | grep -m 1 -i -E 'error|failed' || true)
    [ -n "$line" ] || line=$(tail -n 1 "$1")
    printf '%s\n' "$line" | cut -c 1-300
}

# Runs one stage into the stage log (kept, with every other stage, in the build's log); on
# failure $why names the stage and its first error line.
stage() {
    name=$1
    shift
    if "$@" >"$stage_log" 2>&1; then
        cat "$stage_log" >>"$log"
        return 0
    else
        status=$?
    fi
    cat "$stage_log" >>"$log"
    why="$name failed (status $status): $(first_error "$stage_log")"
    return 1
}

configure() {
    cmake -S "$src" -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOSPREL_OPT_LEVEL=3 -DOSPREL_STATIC_CXX=ON \
        "$@"
}

active() { sed -n "s/^$1 //p" "$info"; }

# What CMake found the compiler lacks is left out for the rest of the build, with its reason.
drop_unsupported() {
    if [ "$a_lto" = ON ] && [ "$(active lto)" != ON ]; then
        say "dropped link-time optimisation: $(grep -m 1 'Link-time optimisation' "$stage_log" | sed 's/^-- //')"
        echo "fallback dropped link-time optimisation: the compiler lacks it" >>"$notes"
        lto=OFF
        a_lto=OFF
    fi
    if [ "$a_native" = ON ] && [ "$(active native)" != ON ]; then
        say "dropped the code for this processor: $(grep -m 1 'for this processor' "$stage_log" | sed 's/^-- //')"
        echo "fallback dropped the code for this processor: the compiler lacks -march=native" >>"$notes"
        native=OFF
        a_native=OFF
    fi
}

# The training run: the bench at a lower depth and bulk perft, whose execution profile the
# optimised build reads.
train() {
    tool=$dir/osprel-tool
    "$tool" bench 7
    "$tool" perft 5
    while read -r depth fen; do
        "$tool" perft "$depth" "$fen" --bulk || return 1
    done <<'EOF'
5 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1
4 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1
5 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1
4 r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1
4 rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8
EOF
}

# The engine left behind answers uci and isready, and its bench visits exactly the signature's
# node count: a miscompiled engine fails here and the build falls back.
signature=$(sed -n 's/^expected=//p' "$src/tests/bench/signature.sh" 2>/dev/null || true)
check() {
    # Limits that only a hung engine reaches, also on a slow single-board computer.
    if command -v timeout >/dev/null 2>&1; then limit="timeout 60" bench_limit="timeout 1800"
    else limit= bench_limit=; fi
    answer=$(printf 'uci\nisready\nquit\n' | $limit "$dir/osprel" 2>&1) || {
        echo "the engine exited with status $? on uci, isready, quit"
        return 1
    }
    case $answer in
    *uciok*readyok*) ;;
    *)
        echo "the engine did not answer uciok and readyok"
        return 1
        ;;
    esac
    [ -n "$signature" ] || return 0
    nodes=$($bench_limit "$dir/osprel" bench </dev/null | tail -n 1 | awk '{print $1}')
    if [ "$nodes" != "$signature" ]; then
        echo "the engine's bench visited ${nodes:-no} nodes, not the signature $signature"
        return 1
    fi
}

# One configuration from configure to the checked engine. a_native, a_lto, a_pgo: what it asks.
attempt() {
    a_native=$1
    a_lto=$2
    a_pgo=$3
    shift 3
    if [ "$a_pgo" = ON ]; then
        say "configuring the instrumented build (lto $a_lto, native $a_native)"
        stage "configuring the instrumented build" \
            configure "$@" -DOSPREL_LTO="$a_lto" -DOSPREL_NATIVE="$a_native" -DOSPREL_PGO=GENERATE ||
            return 1
        drop_unsupported
        if [ "$(active pgo)" != GENERATE ]; then
            why="the compiler lacks it: $(grep -m 1 'Profile-guided' "$stage_log" | sed 's/^-- //')"
            return 1
        fi
        profile=$(active pgo-dir)
        rm -rf "$profile"
        say "building the instrumented engine"
        stage "the instrumented build" cmake --build "$dir" -j"$jobs" --target osprel osprel-tool ||
            return 1
        say "training run for the profile-guided build"
        stage "the training run" train || return 1
        say "configuring the optimised build"
        stage "configuring the optimised build" \
            configure "$@" -DOSPREL_LTO="$a_lto" -DOSPREL_NATIVE="$a_native" -DOSPREL_PGO=USE ||
            return 1
        if [ "$(active pgo)" != USE ]; then
            why="the training run left no profile: $(grep -m 1 'No execution profile' "$stage_log" | sed 's/^-- //')"
            return 1
        fi
    else
        say "configuring (lto $a_lto, native $a_native, no profile)"
        stage "configuring" \
            configure "$@" -DOSPREL_LTO="$a_lto" -DOSPREL_NATIVE="$a_native" -DOSPREL_PGO=OFF ||
            return 1
        drop_unsupported
    fi
    say "building"
    stage "the optimised build" cmake --build "$dir" -j"$jobs" || return 1
    say "checking the engine"
    stage "the check of the engine" check || return 1
}

notes=$dir/release-notes.tmp
: >"$notes"
while :; do
    if attempt "$native" "$lto" "$pgo" "$@"; then
        break
    fi
    if [ "$pgo" = ON ]; then
        dropped="profile-guided optimisation"
        pgo=OFF
    elif [ "$native" = ON ]; then
        dropped="the code for this processor"
        native=OFF
    elif [ "$lto" = ON ]; then
        dropped="link-time optimisation"
        lto=OFF
    else
        say "the plain build failed too: $why" >&2
        echo "the last stage's output (all of it is in $log):" >&2
        tail -n 30 "$stage_log" >&2
        rm -f "$notes" "$stage_log"
        exit 1
    fi
    say "dropped $dropped: $why"
    echo "fallback dropped $dropped: $why" >>"$notes"
done

cat "$notes" >>"$info"
rm -f "$notes" "$stage_log"
cat "$info"
if [ -n "$signature" ]; then
    say "$dir/osprel answers uci, and its bench visits $signature nodes, the signature"
else
    say "$dir/osprel answers uci (no signature to compare its bench with)"
fi
echo "$settings" >"$stamp"
