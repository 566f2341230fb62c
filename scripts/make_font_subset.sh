#!/usr/bin/env bash
# Cuts DejaVu Sans down to the characters the game shows, so that the font the engine embeds
# stays small on the web. Needs python3-fonttools; the result is committed under assets/fonts.
set -euo pipefail
source_font=${1:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}
out=$(dirname "$0")/../assets/fonts/dejavu_sans_subset.ttf
# Printable ASCII, Latin-1 letters, and the few symbols the interface uses.
unicodes="U+0020-007E,U+00A0-00FF,U+2026,U+2190-2193,U+21BA,U+2605,U+2606,U+2713,U+2715,U+00D7"
/usr/bin/python3 -m fontTools.subset "$source_font" --unicodes="$unicodes" \
  --layout-features='kern' --no-hinting --desubroutinize --output-file="$out"
ls -l "$out"
