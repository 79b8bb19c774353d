#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a
# temporary root, checks that it holds the two programs, their manual
# pages, the desktop entry, the icon and the shared payroll files, and that
# the unpacked journal-books runs; then removes the root. Exit code 77
# (skipped) without cpack or dpkg-deb.
set -euo pipefail
build_dir=$1
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb is not installed: skipped"; exit 77; }
command -v cpack >/dev/null 2>&1 || { echo "cpack is not installed: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
packages=("$work"/out/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || { echo "no package was made"; exit 1; }
dpkg-deb --field "${packages[0]}" Depends | grep -q libqt6widgets6 || { echo "no Qt 6 runtime dependency"; exit 1; }
dpkg-deb -x "${packages[0]}" "$work/root"
status=0
for f in usr/bin/journal-posting usr/bin/journal-books \
         usr/share/man/man1/journal-posting.1 usr/share/man/man1/journal-books.1 \
         usr/share/applications/journal-posting.desktop \
         usr/share/icons/hicolor/scalable/apps/journal-posting.svg \
         usr/share/journal-posting/FICA.RAT usr/share/journal-posting/FEDS.tbl; do
  if [ -f "$work/root/$f" ]; then echo "has $f"; else echo "MISSING $f"; status=1; fi
done
grep -q '^Exec=journal-posting' "$work/root/usr/share/applications/journal-posting.desktop" || { echo "desktop entry does not start the program"; status=1; }
grep -q '^Icon=journal-posting$' "$work/root/usr/share/applications/journal-posting.desktop" || { echo "desktop entry names no icon"; status=1; }
"$work/root/usr/bin/journal-books" --help | grep -q export || { echo "the unpacked journal-books does not run"; status=1; }
exit $status
