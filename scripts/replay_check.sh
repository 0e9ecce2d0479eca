#!/usr/bin/env bash
# A seed replays the same whatever compiler and standard library built the game: plays a short
# balance report with two builds and fails, showing the diff, when their texts differ.
#   scripts/replay_check.sh BUILD_DIR_A BUILD_DIR_B
set -euo pipefail
a=$1/quillmead
b=$2/quillmead
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The same chart path for both, so the "chart:" line is the same too.
args=(--headless --balance 1-20 --runs 3 --upgrades 2 --chart "$tmp/chart.png")
"$a" "${args[@]}" >"$tmp/a.txt"
"$b" "${args[@]}" >"$tmp/b.txt"
if ! diff -u --label "$a" --label "$b" "$tmp/a.txt" "$tmp/b.txt"; then
  echo "replay check: the balance report plays differently between $1 and $2" >&2
  exit 1
fi
echo "replay check: $(wc -l <"$tmp/a.txt") lines identical between $1 and $2"
