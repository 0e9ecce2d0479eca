#!/usr/bin/env bash
# Builds the save text's fuzz target with clang (build-fuzz) and runs it for SECONDS (default 20):
# scripts/fuzz_save_text.sh [SECONDS]. Inputs it finds are kept in build-fuzz/fuzz-save-corpus, so a
# longer run goes on from there; a crash leaves its input in build-fuzz and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQM_GAME_ONLY=ON -DQM_FUZZ=ON
cd build-fuzz
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ./fuzz_save_text -max_total_time="$seconds" -print_final_stats=1 -dict=../tests/fuzz/save_text.dict \
  fuzz-save-corpus ../tests/fuzz/seeds
