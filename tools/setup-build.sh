#!/bin/sh
# Installs what the build needs (a C++ compiler, CMake and make) when one of them is missing, on
# a Debian or Ubuntu machine: directly as root, through sudo otherwise. Does nothing when all
# three are there, so it also runs on machines without apt-get that have them.
set -eu
missing=
command -v g++ >/dev/null 2>&1 || command -v c++ >/dev/null 2>&1 || missing="$missing g++"
command -v cmake >/dev/null 2>&1 || missing="$missing cmake"
command -v make >/dev/null 2>&1 || missing="$missing make"
[ -z "$missing" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "missing:$missing; install them with this system's package manager" >&2
    exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
    sudo=
elif command -v sudo >/dev/null 2>&1; then
    sudo=sudo
else
    echo "missing:$missing; installing them needs root or sudo" >&2
    exit 1
fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends g++ cmake make >/dev/null
