#!/usr/bin/env bash
# Takes the README's screenshots under Xvfb, in a fresh collection folder, and pictures of the
# listings of the demo collection: docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target sonorelo-screenshots
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  build/tests/app/sonorelo-screenshots docs/screenshots resources/help/sonor95.hlp

# The same windows on a large screen, at twice the size: one of them is kept.
large=$(mktemp -d)
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 xvfb-run -a -s "-screen 0 2048x1536x24" \
  build/tests/app/sonorelo-screenshots "$large" resources/help/sonor95.hlp
cp "$large/cd.png" docs/screenshots/cd-escala-2.png
rm -rf "$large"

# The first page of each listing of the demo collection, printed to PDF and turned into a picture.
cmake --build --preset default --target sonorelo-tables
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
build/bin/sonorelo-tables demo "$demo/colecao" > /dev/null
for listing in cd:cds retiradas:retiradas musicas:musicas; do
  build/bin/sonorelo-tables print "${listing%%:*}" "$demo/colecao" "$demo/${listing#*:}.pdf" > /dev/null
  pdftoppm -r 60 -f 1 -l 1 -singlefile -png "$demo/${listing#*:}.pdf" "docs/screenshots/listagem-${listing#*:}"
done
