#!/usr/bin/env bash
# Draws the screenshots under docs/screenshots/, in Japanese and in English
# (the files ending in -en), on a virtual X server, so the fonts are rendered
# as on a desktop, each in its own session's locale (fontconfig names the
# fonts in the session's language). Needs xvfb and fonts-ipafont-gothic.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" --target cleavix_screenshots cleavix_data_files cleavix_catalogs
for session in ja:ja_JP en:en_US; do
    language=${session%%:*}
    LANG=${session#*:}.UTF-8 LC_ALL= xvfb-run -a -s "-screen 0 1024x768x24" \
        "$root/build/bin/cleavix_screenshots" "$root/docs/screenshots" "$language"
done
