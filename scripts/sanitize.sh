#!/usr/bin/env bash
# Builds Scrapbinder and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan (no benchmarks) and runs the
# unit and window tests; the end-to-end tests are left out (label e2e).
# Any sanitizer report ends the test program with a failure.
#
#   scripts/sanitize.sh [ctest arguments, e.g. -R Store]
#
# Run it before resolving an issue. SB_ASAN_DIR names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${SB_ASAN_DIR:-build-asan}"

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The web view's sandbox cannot start as root.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

# The compiler and linker flags are the "asan" preset of CMakePresets.json.
if [ ! -f "$dir/build.ninja" ]; then
  cmake --preset asan -B "$dir"
fi
# The test lists are read at build time from the instrumented programs; a
# listing run does not check for leaks (the libraries' own would fail it).
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" cmake --build "$dir" -j "$(nproc)"
cd "$dir"
# The tests that start the web engine or talk to a real X server run in a
# second pass without two checks that fire inside those libraries, not in
# ours: the web engine (Chromium inside libQt6WebEngineCore) deletes through a
# base of the wrong size when a page goes away (new-delete-type-mismatch), and
# it, fontconfig and Xlib keep allocations until exit (leaks).
# Other tests that show the HTML tab are named here too.
outside='^(HtmlViewTest\.|HtmlViewDeferredTest\.|PageGrabWindowTest\.|HtmlTabTest\.|X11Test\.|ExportWindowTest\.SendThisWebPage)'
status=0
ctest -LE e2e -E "$outside" --output-on-failure -j "$(nproc)" --timeout 600 "$@" || status=1
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0:new_delete_type_mismatch=0" \
  ctest -LE e2e -R "$outside" --output-on-failure -j "$(nproc)" --timeout 600 "$@" || status=1
exit $status
