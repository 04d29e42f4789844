#!/bin/sh
# Runs a Windows program under Wine the way a native one runs: the arguments, the standard
# streams and the exit status pass through, and Wine's own messages stay quiet. The tests reach
# the Windows executables through small wrappers that exec this script.
#   usage: wine-exec.sh PROGRAM.exe [ARGS...]
# WINE names the loader (by default wine64 or wine on the PATH, else Debian's own path);
# WINEPREFIX the scratch Wine directory, made on the first start (which takes a while).
set -e
if [ -z "${WINE:-}" ]; then
    WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
fi
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/osprel-wine-$(id -u)}"
exec "$WINE" "$@"
