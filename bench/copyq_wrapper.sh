#!/bin/sh
# CopyQ as a peer in startup_bench: `startup_bench copyq=bench/copyq_wrapper.sh`.
# Needs Debian's copyq package. The first call (outside the bench, with a
# DISPLAY) prepares a profile in $COPYQ_BENCH_HOME (default /tmp/copyq-bench):
# one tab of 10,000 items (CopyQ's largest), texts like startup_bench's
# history, Ctrl+P bound to showing and hiding the window as a global
# shortcut. Later calls start CopyQ on that profile; the data folder
# argument the bench passes is for Scrapbinder only.
set -eu
home="${COPYQ_BENCH_HOME:-/tmp/copyq-bench}"
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
if [ ! -f "$home/.config/copyq/copyq-commands.ini" ]; then
  mkdir -p "$home/.config/copyq"
  copyq >/dev/null 2>&1 &
  sleep 3
  copyq config maxitems 10000 >/dev/null
  copyq eval 'var w = ["invoice","meeting","address","recipe","quote","link","notes","draft","summary","order","ticket","log"];
    for (var i = 0; i < 10000; i++) add(w[i % 12] + " " + (i * 7919 % 100000) + " of clip " + i + " " + "x".repeat(i * 31 % 200));'
  copyq exit >/dev/null 2>&1 || true
  sleep 2
  cat > "$home/.config/copyq/copyq-commands.ini" <<'INI'
[Commands]
1\Command=copyq: toggle()
1\GlobalShortcut=ctrl+p
1\IsGlobalShortcut=true
1\Name=Show/hide main window
size=1
INI
  echo "copyq_wrapper: profile prepared in $home" >&2
  exit 0
fi
exec copyq
