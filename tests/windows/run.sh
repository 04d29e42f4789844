#!/bin/sh
# The Windows executables under Wine, as `make windows-test` runs them:
#   1. osprel.exe and osprel-tool.exe import system DLLs only (nothing to ship beside them);
#   2. the end-to-end protocol tests pass against osprel.exe (the one that needs a POSIX system
#      skips itself when OSPREL_WINE is set);
#   3. osprel.exe loses no line on a non-blocking output pipe (nowait_pipe.exe);
#   4. osprel-tool.exe bench gives the signature, the same node count as the Linux build;
#   5. the cross-checks pass: perft against the reference counts of tests/oracle/perft.epd (up
#      to the node budget) and against Stockfish, FENs, mates, books, drawn endings;
#   6. a short match against Stockfish ends without an illegal move, a crash or a forfeit.
#   usage: run.sh WINDOWS_BUILD LINUX_OSPREL_TOOL
# WINDOWS_MATCH_GAMES, WINDOWS_MATCH_TC and WINDOWS_MATCH_OPPONENTS change the match (8 games at
# 10 s + 0.1 s against Stockfish at UCI_Elo 2000).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "$1" && pwd)
linux_tool=$2
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$build/wine}"

# Wrappers that run the executables as the tests run native binaries.
for name in osprel osprel-tool; do
    printf '#!/bin/sh\nexec "%s" "%s" "$@"\n' "$here/wine-exec.sh" "$build/$name.exe" >"$build/$name-wine"
    chmod +x "$build/$name-wine"
done
# Under load Wine now and then fails to start a process: it exits with status 1 without a word,
# which the program itself never does (its fatal errors always print a message). The perft
# cross-checks start thousands of short processes, so a perft that ends that way is started
# again, at most twice, and noted in $build/wine-restarts.txt; nothing else is retried.
restarts=$build/wine-restarts.txt
: >"$restarts"
cat >"$build/osprel-tool-wine" <<EOF2
#!/bin/sh
if [ "\$1" != perft ]; then exec "$here/wine-exec.sh" "$build/osprel-tool.exe" "\$@"; fi
out=\$(mktemp) err=\$(mktemp)
for try in 1 2 3; do
    status=0
    "$here/wine-exec.sh" "$build/osprel-tool.exe" "\$@" </dev/null >"\$out" 2>"\$err" || status=\$?
    if [ "\$status" -ne 1 ] || [ -s "\$out" ] || [ -s "\$err" ]; then break; fi
    echo "perft \$* exited 1 without output (try \$try)" >>"$restarts"
done
cat "\$out"
cat "\$err" >&2
rm -f "\$out" "\$err"
exit "\$status"
EOF2
chmod +x "$build/osprel-tool-wine"
engine=$build/osprel-wine
tool=$build/osprel-tool-wine

echo "== DLLs imported"
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
for exe in osprel.exe osprel-tool.exe; do
    dlls=$("$objdump" -p "$build/$exe" | awk '/DLL Name:/ { print $3 }')
    echo "$exe: $(echo $dlls)"
    for dll in $dlls; do
        case $(echo "$dll" | tr 'A-Z' 'a-z') in
        kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | ntdll.dll) ;;
        *)
            echo "$exe needs $dll, which Windows does not provide"
            exit 1
            ;;
        esac
    done
done

# One Wine server for the whole run. The first program it starts also starts Wine's own system
# processes, which inherit that program's standard streams and keep them open for as long as
# the server lives: started here on /dev/null, they never hold a test's pipes (which would make
# the test wait for the end of an engine that has long exited). The first start also makes the
# Wine directory, which takes a while.
echo "== Wine directory $WINEPREFIX"
wineserver=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
"$wineserver" -p </dev/null >/dev/null 2>&1 || true  # (already running: fine)
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$tool" key </dev/null >/dev/null 2>&1

cd "$root"
echo "== end-to-end protocol tests against osprel.exe"
OSPREL_BIN=$engine OSPREL_TOOL=$tool OSPREL_WINE=1 OSPREL_SLOW=3 node --test --test-concurrency=2 tests/uci/*.test.mjs

echo "== a non-blocking output pipe"
(cd "$build" && "$here/wine-exec.sh" nowait_pipe.exe osprel.exe)

echo "== bench signature"
sh tests/bench/signature.sh "$tool"
sh tests/same-signature.sh "$linux_tool" "$tool"

echo "== perft, FENs, mates, books and recognisers against the references"
OSPREL_BIN=$engine OSPREL_TOOL=$tool OSPREL_WINE=1 node --test --test-concurrency=2 \
    tests/oracle/*.test.mjs

echo "== a match against Stockfish"
node tests/match/run.mjs --engine "$engine" \
    --opponents "${WINDOWS_MATCH_OPPONENTS:-stockfish@2000}" \
    --games "${WINDOWS_MATCH_GAMES:-8}" --tc "${WINDOWS_MATCH_TC:-10+0.1}" --concurrency 2 \
    --pgn "$build/match/games.pgn"
echo "== perft processes Wine failed to start and that were started again: $(wc -l <"$restarts")"
echo "== Windows tests passed"
