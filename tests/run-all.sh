#!/usr/bin/env bash
# Installs what the tests need on a Debian machine, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    g++ make cmake libgtest-dev libgmock-dev libbenchmark-dev \
    stockfish ethereal-chess clang llvm libclang-rt-14-dev g++-multilib ca-certificates >/dev/null
command -v node >/dev/null || $SUDO apt-get install -y -qq --no-install-recommends nodejs >/dev/null
command -v npm >/dev/null || $SUDO apt-get install -y -qq --no-install-recommends npm >/dev/null

(cd tests && npm ci --silent --no-audit --no-fund)

# Everything installed above is needed: a missing piece fails the run here, loudly, instead of
# leaving a run with fewer tests that passes.
missing=
for program in node npm cmake make clang++ llvm-profdata /usr/games/stockfish /usr/games/ethereal-chess; do
    command -v "$program" >/dev/null 2>&1 || missing="$missing $program"
done
for module in chess.js chessops; do
    [ -d "tests/node_modules/$module" ] || missing="$missing tests/node_modules/$module"
done
if [ -n "$missing" ]; then
    echo "tests/run-all.sh: missing after the installation:$missing" >&2
    exit 1
fi

jobs=$(nproc)
# CXX=clang++ runs everything with that compiler instead of g++ (the fuzz targets are always
# clang's), so that code only one compiler accepts is caught. The compiler is named to every
# build, the Makefile's included, so that a build directory left by a run with the other one
# changes compiler too.
export CXX=${CXX:-g++}
command -v "$CXX" >/dev/null 2>&1 || { echo "tests/run-all.sh: CXX=$CXX not found" >&2; exit 1; }
compiler=(-DCMAKE_CXX_COMPILER="$CXX")
# The tests' own build is for this machine's processor, as `make run` builds the engine; the
# checked builds below are portable, so both forms of the code that asks for the population
# count instruction are tested.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOSPREL_TESTS=ON -DOSPREL_NATIVE=ON "${compiler[@]}"
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The checked builds, each in its own directory: the unit and end-to-end tests under
# AddressSanitizer and UndefinedBehaviorSanitizer; searches with several threads under
# ThreadSanitizer; the fuzz targets replaying their committed
# corpus; the 32-bit static executables running the end-to-end tests.
make --no-print-directory sanitize JOBS="$jobs"
make --no-print-directory tsan JOBS="$jobs"
make --no-print-directory fuzz-build JOBS="$jobs"
ctest --test-dir build-fuzz --output-on-failure -j"$jobs" -L fuzz
make --no-print-directory static32-test JOBS="$jobs"

# The README's run command on a clean copy of the tree, as a new user runs it, and the same
# build with its instrumented stage made to fail, which must fall back to a working engine.
JOBS="$jobs" node --test tests/release/run_command.test.mjs
