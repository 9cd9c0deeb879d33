#!/usr/bin/env bash
# Makes the PNGs beside each SVG source at the size the program expects.
# Needs rsvg-convert (Debian: librsvg2-bin). The PNGs are kept in the
# repository, so a build never needs this; run it after changing a source.
set -euo pipefail
cd "$(dirname "$0")"
render() { rsvg-convert --width "$2" --height "$3" --output "$1.png" "$1.svg"; }
render logo101 344 110
render icon112 48 48
render picture116 73 70
