#!/usr/bin/env bash
# Builds every preset and runs every test: native, debug (sanitizers) and WebAssembly under Node.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# QT_JOBS caps the parallel jobs on a shared machine; all cores by default.
jobs=${QT_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs

# The sources as .clang-format lays them out, before anything is built.
echo "== format"
bash scripts/check_format.sh

# GoogleTest's own summary of each test program, from the log of the last ctest run; a program
# that crashed or hung never printed one, which is worth saying.
summary() {
  awk '
    function close_program() { if (name != "" && !ran) print "   (stopped before its summary)" }
    /^[0-9]+\/[0-9]+ Test: / { close_program(); name = $3; ran = 0; print "-- " name; next }
    /^\[==========\] .* ran\./ { ran = 1; print; next }
    /^\[  (PASSED  |FAILED  |SKIPPED )\]/ { print }
    END { close_program() }
  ' "build/$1/Testing/Temporary/LastTest.log"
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

# The browser tests: the web build's site in headless Chromium on a phone-sized touch screen,
# played through real touch events. Screenshots go to build/web/e2e.
echo "== browser"
cmake --build --preset web -j "$jobs" --target web_site
(cd tests/e2e && npm ci --no-audit --no-fund --loglevel=error)
QT_SITE_DIR="$PWD/build/web/site" QT_E2E_OUT="$PWD/build/web/e2e" \
  bash -c 'cd tests/e2e && node --test'

# The fuzz targets (libFuzzer, clang with the address and undefined-behaviour sanitizers): a
# few seconds each from the checked-in corpus, which holds every input that once crashed, hung
# or lost progress. New inputs go to a scratch folder; a finding is written to build/fuzz.
echo "== fuzz"
cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build/fuzz -j "$jobs"
for target in stage prefs select; do
  scratch="build/fuzz/scratch/$target"
  mkdir -p "$scratch"
  echo "-- ${target}_fuzz"
  status=0
  "build/fuzz/${target}_fuzz" -max_total_time=5 -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="build/fuzz/${target}-" "$scratch" "fuzz/corpus/$target" \
    >"build/fuzz/$target.log" 2>&1 || status=$?
  grep -E '^(#[0-9]+ +(INITED|DONE)|Done|==[0-9]+==ERROR|SUMMARY)' "build/fuzz/$target.log" || true
  [ "$status" -eq 0 ] || exit "$status"
done
