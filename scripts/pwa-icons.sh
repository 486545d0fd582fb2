#!/usr/bin/env bash
# Draws the offline web application's icons from the brand mark, once; the
# PNG files are committed, so a build never needs this. Run it again after
# changing app/public/icons/icon.svg or app/pwa/icon-maskable.svg.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../app"
mark=public/icons/icon.svg
maskable=pwa/icon-maskable.svg
cp "$mark" public/favicon.svg
rsvg-convert -w 192 -h 192 "$mark" -o public/pwa-192.png
rsvg-convert -w 512 -h 512 "$mark" -o public/pwa-512.png
rsvg-convert -w 512 -h 512 "$maskable" -o public/pwa-maskable-512.png
# The touch icon is shown without transparency: the full-bleed drawing.
rsvg-convert -w 180 -h 180 "$maskable" -o public/apple-touch-icon.png
