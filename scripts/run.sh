#!/usr/bin/env bash
# Installs what is missing, builds, lays out the portable folder
# (./build/Scrapbinder) and starts Scrapbinder on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ]; then
  cat >&2 <<MSG
Scrapbinder is built in $(pwd)/build/Scrapbinder, but it is a desktop program
and needs an X11 display, and DISPLAY is not set. Run this command again from
a desktop session, or start a virtual display first, for example:
  Xvfb :5 -screen 0 1280x800x24 & openbox --sm-disable & 
  DISPLAY=:5 $(pwd)/build/Scrapbinder/Scrapbinder
MSG
  exit 1
fi
# The program talks X11 (clipboard, hotkeys, key injection); under Wayland it
# runs through XWayland. As root the web view's sandbox cannot start.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
echo "Starting Scrapbinder from build/Scrapbinder (it lives in the tray; Ctrl+P shows it)."
exec build/Scrapbinder/Scrapbinder
