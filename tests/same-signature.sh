#!/bin/sh
# Two builds of osprel-tool must search alike: their bench node totals (the signature) agree.
#   usage: same-signature.sh OSPREL_TOOL_A OSPREL_TOOL_B
set -eu
a=$("$1" bench | grep '^bench nodes' | awk '{print $3}')
b=$("$2" bench | grep '^bench nodes' | awk '{print $3}')
echo "bench nodes: $a ($1), $b ($2)"
if [ -z "$a" ] || [ "$a" != "$b" ]; then
    echo "the two builds search differently"
    exit 1
fi
