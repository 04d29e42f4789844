#!/bin/sh
# The 64-bit ARM executables under qemu-aarch64, as `make arm64-test` runs them:
#   1. osprel and osprel-tool are statically linked AArch64 executables;
#   2. osprel bench and osprel-tool bench give the signature, the x86 build's node count;
#   3. perft matches the reference counts of tests/oracle/perft.epd (up to the node budget);
#   4. the end-to-end protocol tests pass against osprel, but for those that measure time
#      (clocks, hard limits, pondering on the clock), which an emulated processor several times
#      slower than the host cannot meet.
#   usage: run.sh ARM64_BUILD
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
qemu=${QEMU:-$(command -v qemu-aarch64 || command -v qemu-aarch64-static || true)}
if [ -z "$qemu" ]; then
    echo "qemu-aarch64 not found: install Debian's qemu-user" >&2
    exit 1
fi
readelf=${READELF:-$(command -v aarch64-linux-gnu-readelf || command -v readelf)}

# Wrappers that run the executables as the tests run native binaries.
for name in osprel osprel-tool; do
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$qemu" "$build/$name" >"$build/$name-qemu"
    chmod +x "$build/$name-qemu"
done
engine=$build/osprel-qemu
tool=$build/osprel-tool-qemu

echo "== static AArch64 executables"
for name in osprel osprel-tool; do
    machine=$("$readelf" -h "$build/$name" | sed -n 's/^ *Machine: *//p')
    echo "$name: $machine"
    [ "$machine" = AArch64 ] || { echo "$name is not an AArch64 executable"; exit 1; }
    if "$readelf" -l "$build/$name" | grep -q -E 'INTERP|DYNAMIC'; then
        echo "$name is linked dynamically"
        exit 1
    fi
done

cd "$root"
echo "== bench signature"
sh tests/bench/signature.sh "$tool"
sh tests/bench/signature.sh "$engine"

echo "== perft against the reference counts"
OSPREL_BIN=$engine OSPREL_TOOL=$tool OSPREL_SLOW=8 node --test tests/oracle/perft_epd.test.mjs

echo "== end-to-end protocol tests against osprel"
timed="search_clock hard_limit ponder_game"
tests=
for file in tests/uci/*.test.mjs; do
    case " $timed " in
    *" $(basename "$file" .test.mjs) "*) ;;
    *) tests="$tests $file" ;;
    esac
done
# shellcheck disable=SC2086
OSPREL_BIN=$engine OSPREL_TOOL=$tool OSPREL_SLOW=8 node --test --test-concurrency=4 $tests
echo "== ARM64 tests passed"
