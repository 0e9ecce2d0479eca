#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz) and runs one for SECONDS (default 20):
# scripts/fuzz.sh save_text|ad_answer [SECONDS]. Inputs it finds are kept in build-fuzz/fuzz-TARGET-corpus,
# so a longer run goes on from there; a crash leaves its input in build-fuzz and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh save_text|ad_answer [SECONDS]}
seconds=${2:-20}
case "$target" in
  save_text) extra=(-dict=../tests/fuzz/save_text.dict) seeds=(../tests/fuzz/seeds) ;;
  ad_answer) extra=() seeds=() ;;
  *) echo "unknown fuzz target: $target (save_text or ad_answer)" >&2; exit 2 ;;
esac
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQM_GAME_ONLY=ON -DQM_FUZZ=ON
cd build-fuzz
mkdir -p "fuzz-$target-corpus"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  "./fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
  "fuzz-$target-corpus" "${seeds[@]}"
