#!/usr/bin/env bash
# Plays the game. Until the windowed and web front ends exist, this builds the native program
# and runs its headless demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target quarterturn
exec build/native/src/app/quarterturn "$@"
