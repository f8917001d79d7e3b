#!/usr/bin/env bash
# Installs what building and running Scrapbinder needs on Debian 12, and with
# --tests what its test suite needs besides.
# Does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build ccache pkg-config git
  qt6-base-dev qt6-webengine-dev qt6-multimedia-dev libzip-dev
  zlib1g-dev libbrotli-dev libzstd-dev
  libx11-dev libxtst-dev libxcb1-dev libxcb-xfixes0-dev
  libwayland-dev libxkbcommon-dev  # the Wayland clipboard, window list and keystrokes
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xclip xdotool x11-utils openbox trayer fonts-dejavu-core xdg-utils
  dpkg-dev fakeroot file desktop-file-utils appstream lintian
)
# Only the test suite needs these (--tests): running Scrapbinder does not.
TEST_PACKAGES=(
  xterm  # the paste end-to-end test pastes into a terminal with Ctrl+Shift+V
  chromium firefox-esr  # the page grab's end-to-end test fills real browser caches with them
  sway xwayland wl-clipboard qt6-wayland  # the Wayland end-to-end test: a headless Sway, wl-copy/wl-paste, a native window
  dbus-daemon dbus-bin  # private session buses: the StatusNotifierItem tray test (dbus-send presses the icon), the shortcuts portal test
)
if [ "${1:-}" = "--tests" ]; then
  PACKAGES+=("${TEST_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this command as root (or install sudo) so that they can be installed." >&2
    exit 1
  fi
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
