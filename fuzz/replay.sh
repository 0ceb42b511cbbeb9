#!/usr/bin/env bash
# A fuzz target's test in the ordinary build: fuzz/replay.sh program target
# makes the target's seeds in a folder of its own and sends each through the program (the target
# linked with FuzzReplay.cpp).
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$(dirname "$0")/seeds.sh" "$2" "$dir" "$1"
"$1" "$dir"
