#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: quiet when all are present.
set -euo pipefail

packages=(
  # the native builds, the tests and the benchmarks
  build-essential cmake ninja-build
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libtomlplusplus-dev libstb-dev nlohmann-json3-dev
  # the web build (GoogleTest's sources above are compiled for it too)
  emscripten node-acorn
  # the desktop window and its sound (play.sh), and Mesa's GL for it
  libglfw3-dev libopenal-dev libgles-dev libgl1-mesa-dri libegl1
  # the browser tests and the web benchmark
  chromium
  # the fuzz targets (libFuzzer comes with clang's runtime libraries)
  clang-14 libclang-rt-14-dev
  # the format check: the style is pinned to this version
  clang-format-14
)
# The machine image may bring its own Node.js with npm; Debian's would conflict with it.
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
