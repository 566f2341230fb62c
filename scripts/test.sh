#!/usr/bin/env bash
# Builds every preset and runs every test: native, debug (sanitizers) and WebAssembly under Node.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs

for preset in native debug; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

echo "== web"
emcmake_env=(env NODE_PATH=/usr/share/nodejs)
"${emcmake_env[@]}" cmake --preset web >/dev/null
"${emcmake_env[@]}" cmake --build --preset web -j "$jobs" --target engine_tests puzzle_tests
ctest --preset web -j "$jobs" -R 'engine_tests|puzzle_tests'
