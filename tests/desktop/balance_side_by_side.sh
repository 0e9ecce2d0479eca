#!/usr/bin/env bash
# Balance reports started at the same moment, in one folder with one chart file, print the text
# one report alone prints: nothing they write is shared.
#   balance_side_by_side.sh QUILLMEAD
set -uo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
args=(--headless --balance 1-4 --runs 2 --upgrades 2 --chart chart.png)
"$game" "${args[@]}" >alone.txt 2>&1 || { echo "the report alone failed:"; cat alone.txt; exit 1; }
pids=()
for i in 1 2 3 4 5 6; do
  "$game" "${args[@]}" >"side$i.txt" 2>&1 &
  pids+=($!)
done
failed=0
for i in 1 2 3 4 5 6; do
  wait "${pids[$((i - 1))]}" || { echo "report $i of 6 ended with $?"; failed=1; }
  diff -u --label alone --label "side by side $i" alone.txt "side$i.txt" || failed=1
done
[[ $failed -eq 0 ]] && echo "6 reports side by side printed the text of one alone ($(wc -l <alone.txt) lines)"
exit "$failed"
