#!/usr/bin/env bash
# A balance report plays throwaway farms: the player's own settings.toml, which names their
# cloud folder, must not steer it, or each run would put its farm in the player's cloud save.
#   balance_keeps_player_settings.sh QUILLMEAD
set -uo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/quillmead" "$work/cloud"
printf '[services]\ncloud_folder = "%s"\n' "$work/cloud" >"$work/config/quillmead/settings.toml"
cd "$work"
XDG_CONFIG_HOME="$work/config" "$game" --headless --balance 1-2 --runs 1 --chart chart.png >report.txt 2>&1 ||
  { echo "the report failed:"; cat report.txt; exit 1; }
if [[ -n "$(ls -A "$work/cloud")" ]]; then
  echo "the balance report wrote into the player's cloud folder:"
  ls -la "$work/cloud"
  exit 1
fi
echo "the player's cloud folder is untouched after $(grep -c '^level' report.txt) levels"
