#!/usr/bin/env bash
# Builds every preset and runs every test: native, debug (sanitizers) and WebAssembly under Node.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export NODE_PATH=/usr/share/nodejs

# GoogleTest's own summary of each test program, from the log of the last ctest run.
summary() {
  grep -E '^([0-9]+/[0-9]+ Test: |\[==========\] .* ran\.|\[  PASSED  \]|\[  FAILED  \]|\[  SKIPPED \])' \
    "build/$1/Testing/Temporary/LastTest.log" | sed -E 's/^[0-9]+\/[0-9]+ Test: /-- /' || true
}

for preset in native debug; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  status=0
  ctest --preset "$preset" -j "$jobs" || status=$?
  summary "$preset"
  [ "$status" -eq 0 ] || exit "$status"
done

# The web build compiles only the layers without a platform: the engine's and the puzzle
# module's tests. A layer's test program exists once its test folder has sources; the engine's
# must always be there.
echo "== web"
cmake --preset web >/dev/null
web_tests=$(ctest --preset web -N | sed -nE 's/^ *Test +#[0-9]+: ((engine|puzzle)_tests)$/\1/p')
if ! grep -qx engine_tests <<<"$web_tests"; then
  echo "test.sh: the web build defines no engine_tests" >&2
  exit 1
fi
if compgen -G 'tests/puzzle/*.cpp' >/dev/null && ! grep -qx puzzle_tests <<<"$web_tests"; then
  echo "test.sh: tests/puzzle has sources but the web build defines no puzzle_tests" >&2
  exit 1
fi
# shellcheck disable=SC2086  # one target per word
cmake --build --preset web -j "$jobs" --target $web_tests
status=0
ctest --preset web -j "$jobs" -R "^($(paste -sd'|' <<<"$web_tests"))\$" || status=$?
summary web
[ "$status" -eq 0 ] || exit "$status"
