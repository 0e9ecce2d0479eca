#!/usr/bin/env bash
# Runs every command the README's shell blocks give for the built program, so the README cannot
# drift from the program. The program runs from a scratch folder that looks like the checkout
# (build/quillmead, tests/), with its data there too. The windowed one runs under xvfb-run when
# that is installed, and counts as working when it is still up after a few seconds and then ends
# cleanly when asked to.
#   readme_commands.sh QUILLMEAD SOURCE_DIR
set -uo pipefail
game="$1"
src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/build" "$work/data"
ln -s "$game" "$work/build/quillmead"
ln -s "$src/tests" "$work/tests"
export XDG_DATA_HOME="$work/data"

# The lines inside ```sh blocks that start the built program, directly or under xvfb-run.
mapfile -t commands < <(awk '/^```sh/ {on=1; next} /^```/ {on=0} on' "$src/README.md" |
  sed 's/[[:space:]]*#.*$//' | grep -E '^(xvfb-run .*)?build/quillmead( |$)')
if [[ ${#commands[@]} -lt 1 ]]; then
  echo "readme_commands: the README shows no command for build/quillmead" >&2
  exit 1
fi

failed=0
cd "$work"
for cmd in "${commands[@]}"; do
  if [[ "$cmd" == xvfb-run* ]]; then
    if ! command -v xvfb-run >/dev/null; then
      echo "SKIPPED (no xvfb-run): $cmd"
      continue
    fi
    # The same command with -a (tests run side by side) and the program in the background.
    inner="${cmd#*build/quillmead}"
    server="$(sed -E 's/^xvfb-run (.*) build\/quillmead.*$/\1/' <<<"$cmd")"
    eval "set -- $server"
    xvfb-run -a "$@" bash -c '
      build/quillmead '"$inner"' & pid=$!
      sleep 4
      kill -0 $pid || { wait $pid; echo "ended early with $?"; exit 1; }
      kill -TERM $pid
      wait $pid' >"$work/out.txt" 2>&1
    rc=$?
  else
    eval "$cmd" >"$work/out.txt" 2>&1
    rc=$?
  fi
  if [[ $rc -eq 0 ]]; then
    echo "ok: $cmd"
  else
    echo "FAILED ($rc): $cmd" >&2
    sed 's/^/    /' "$work/out.txt" >&2
    failed=1
  fi
done
exit "$failed"
