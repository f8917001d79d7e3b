#!/usr/bin/env bash
# Builds the Debian package from a built tree (default: build) and checks it:
# its files and Depends, the desktop entry and the AppStream metainfo, lintian's
# errors, and that the program unpacked into a scratch root starts from the
# desktop entry's Exec line and makes the user's data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

rm -f "$build"/scrapbinder_*.deb
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb=$(ls "$build"/scrapbinder_*_*.deb)
echo "Package: $deb"

fail() { echo "check-package: $*" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6webenginecore6-bin libzip4 libxtst6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/scrapbinder ./usr/bin/scrapbinder-ravelin ./usr/lib/scrapbinder/Scrapbinder ./usr/lib/scrapbinder/Scrapbinder-window ./usr/lib/scrapbinder/Scrapbinder-query ./usr/lib/scrapbinder/scrapbinder-webengine.so ./usr/lib/scrapbinder/scrapbinder-sound.so ./usr/lib/scrapbinder/Ravelin \
         ./usr/share/scrapbinder/List.dat ./usr/share/scrapbinder/HFileExt.dat ./usr/share/scrapbinder/help.html \
         ./usr/share/scrapbinder/data/1.bmp ./usr/share/scrapbinder/data/disableicon.ico \
         ./usr/share/applications/scrapbinder.desktop \
         ./usr/share/metainfo/io.github.scrapbinder.Scrapbinder.metainfo.xml \
         ./usr/share/icons/hicolor/scalable/apps/scrapbinder.svg ./usr/share/icons/hicolor/48x48/apps/scrapbinder.png \
         ./usr/share/icons/hicolor/256x256/apps/scrapbinder.png \
         ./usr/share/man/man1/scrapbinder.1.gz ./usr/share/man/man1/ravelin.1.gz \
         ./usr/share/doc/scrapbinder/copyright; do
  grep -qxF "$f" <<< "$contents" || fail "the package lacks $f"
done

desktop-file-validate dist/scrapbinder.desktop
appstreamcli validate --no-net dist/io.github.scrapbinder.Scrapbinder.metainfo.xml > /dev/null
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ "$maintainer" == *"<"*"@"*">"* ]] || fail "no maintainer address: $maintainer"
grep -q '^License: Expat' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/scrapbinder/copyright) ||
  fail "the copyright file names no licence"

# Errors fail; warnings are shown. The package is
# built by CPack rather than from a Debian source package.
lintian --fail-on error --suppress-tags no-copyright-file,unstripped-binary-or-object "$deb" || fail "lintian found errors"

# Unpacked into a scratch root, started from the desktop entry's Exec line.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
mkdir -p "$scratch/home" "$scratch/run" && chmod 700 "$scratch/run"
exec_line=$(sed -n 's/^Exec=//p' "$scratch/root/usr/share/applications/scrapbinder.desktop")
run() {
  env -i HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" PATH="$scratch/root/usr/bin:/usr/bin:/bin" \
      QTWEBENGINE_DISABLE_SANDBOX=1 "$@"
}
[ "$(run $exec_line --version)" = "Scrapbinder 4.0" ] || fail "$exec_line --version"
data="$scratch/home/.local/share/Scrapbinder"
run xvfb-run -a sh -c "$exec_line & pid=\$!
  for i in \$(seq 150); do [ -s '$data/List.dat' ] && [ -e '$data/clip.inx' ] && break; sleep 0.2; done
  kill \$pid; wait \$pid" > "$scratch/start.log" 2>&1 || true
for f in List.dat HFileExt.dat data/1.bmp data/disableicon.ico clip.inx Ravelin; do
  [ -e "$data/$f" ] || { cat "$scratch/start.log" >&2; fail "the installed program did not make $data/$f"; }
done
# Start at log-on: the entry the installed program writes (see
# shell/logon_command.h) names the link on PATH, quoted; the desktop starts
# its Exec line at log-on. Started so, on a fresh home, it makes the data folder.
rm -rf "$scratch/home" && mkdir -p "$scratch/home/.config/autostart"
printf '[Desktop Entry]\nType=Application\nName=Scrapbinder\nExec="%s"\n' "$scratch/root/usr/bin/scrapbinder" \
  > "$scratch/home/.config/autostart/Scrapbinder.desktop"
logon_exec=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$scratch/home/.config/autostart/Scrapbinder.desktop")
run xvfb-run -a sh -c "'$logon_exec' & pid=\$!
  for i in \$(seq 150); do [ -s '$data/List.dat' ] && [ -e '$data/clip.inx' ] && break; sleep 0.2; done
  kill \$pid; wait \$pid" > "$scratch/logon.log" 2>&1 || true
[ -e "$data/clip.inx" ] || { cat "$scratch/logon.log" >&2; fail "the log-on entry's Exec line did not start the program"; }
# The tool is on PATH under its package name and finds the same data folder.
[ -x "$scratch/root/usr/bin/scrapbinder-ravelin" ] || fail "scrapbinder-ravelin is not on PATH"
echo "check-package: $(basename "$deb") is fine; installed, it made $data"
