#!/usr/bin/env bash
# Kills the game with SIGKILL at a random moment of a scripted session, N times, each time
# starting it again on what was left and checking that nothing was lost; prints the cycles and
# every violation. scripts/soak.sh N [JOBS] (uses the Release build in build/).
set -euo pipefail
cd "$(dirname "$0")/.."
cycles=${1:?usage: scripts/soak.sh N [JOBS]}
jobs=${2:-4}
[ -x build/crash_points ] || scripts/build.sh build
exec build/crash_points build/quillmead tests/scenarios "${TMPDIR:-/tmp}/quillmead-soak.$$" --soak "$cycles" --jobs "$jobs" --seed "$RANDOM"
