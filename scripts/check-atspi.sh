#!/usr/bin/env bash
# Checks once, as a screen reader would, that every focusable control of the program's windows
# has a name: starts the program on a demo collection under Xvfb with Qt's AT-SPI bridge always
# on, opens the six child windows with the mouse, and walks the tree (scripts/atspi-names.py).
# Needs, besides the build: xvfb, x11-utils, openbox, xdotool, dbus, at-spi2-core, python3-pyatspi.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[[ "${1:-}" == --inside ]] || exec dbus-run-session -- bash "$0" --inside
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=:93 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
Xvfb "$DISPLAY" -screen 0 1280x800x24 >/dev/null 2>&1 &
until xdpyinfo >/dev/null 2>&1; do sleep 0.2; done
openbox >/dev/null 2>&1 &
"$root/build/bin/sonorelo-tables" demo "$work/demo" >/dev/null
(cd "$work/demo" && "$root/build/bin/sonorelo" >/dev/null 2>&1) &
until xdotool search --name '^Sonorelo$' >/dev/null 2>&1; do sleep 0.2; done
sleep 2
# The tool-bar buttons: artist, CD, checkout, return, search, about.
for x in 22 62 103 144 185 390; do xdotool mousemove "$x" 59 click 1; sleep 0.5; done
/usr/bin/python3 "$root/scripts/atspi-names.py"
