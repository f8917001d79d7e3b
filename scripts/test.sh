#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite,
# end-to-end tests included (they start their own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
cd build
# The web view's sandbox cannot start as root.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
ctest --output-on-failure -j 2 --timeout 300
cd ..
# The Debian package builds, passes its checks and starts when installed.
scripts/check-package.sh build
