#!/bin/sh
# Rebuilds the sprite generator and rewrites the committed sprite set
# (resources/sprites: the 1x files and the 2x and 3x sheets), the icon (resources/icon) and the contact sheet
# (tools/out/contact-sheet.png, not committed). Commit the pictures together
# with the generator change that made them.
set -eu
cd "$(dirname "$0")/.."
build="${SPRITEGEN_BUILD_DIR:-build/spritegen}"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDOTWANDER_BUILD_APP=OFF -DDOTWANDER_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target spritegen
mkdir -p resources/sprites resources/icon tools/out
"$build/tools/spritegen/spritegen" --sprites resources/sprites --icons resources/icon \
  --sheet tools/out/contact-sheet.png "$@"
echo "regenerate-sprites: wrote resources/sprites, resources/icon and tools/out/contact-sheet.png"
