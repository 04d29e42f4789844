#!/bin/sh
# The search's signature: at the default bench depth the node total is fixed. A change of search
# behaviour changes it; update the number below in the same commit and say why.
#   usage: signature.sh OSPREL_TOOL (or OSPREL: the engine runs the same bench)
set -eu
expected=15420132
line=$("$1" bench | grep '^bench nodes')
nodes=$(echo "$line" | awk '{print $3}')
echo "$line"
if [ "$nodes" != "$expected" ]; then
    echo "bench signature changed: $nodes nodes, expected $expected"
    exit 1
fi
