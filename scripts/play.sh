#!/usr/bin/env bash
# Plays the game: in a window when there is a display (DISPLAY or WAYLAND_DISPLAY), otherwise
# in a browser: the web build is served on http://127.0.0.1:8080 (QT_WEB_PORT and QT_WEB_HOST
# change that; only this machine can reach it unless QT_WEB_HOST says otherwise). Builds
# whatever is missing first. Arguments go to the windowed game (e.g. play --stage 3); in a
# browser, open the printed address with ?stage=3 instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cmake --preset native >/dev/null
  cmake --build --preset native -j "$jobs" --target quarterturn
  exec build/native/src/app/quarterturn "$@"
fi

export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs" --target web_site
echo "No display here: serving the web build instead; open the address below in a browser."
exec node scripts/serve_web.mjs build/web/site --host "${QT_WEB_HOST:-127.0.0.1}" \
  --port "${QT_WEB_PORT:-8080}"
