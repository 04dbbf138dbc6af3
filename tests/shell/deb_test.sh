#!/bin/bash
# The Debian package: built by scripts/make-deb, checked by lintian, unpacked into a scratch root
# and run from its /usr/bin link, with the scratch root's /etc in place of the system's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
deb=$(scripts/make-deb) || { echo "deb: the package did not build"; exit 1; }
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
source "$here/check.sh"

check "lintian errors" "$(lintian --fail-on error "$deb" 2>/dev/null | grep '^E:')" ""
check "Depends" "$(dpkg-deb -f "$deb" Depends)" "libc6 (>= 2.34)"
check "Recommends" "$(dpkg-deb -f "$deb" Recommends)" "libgtk-3-0, xdg-utils"
mkdir "$tmp/control" && dpkg-deb -e "$deb" "$tmp/control"
check "conffiles" "$(cat "$tmp/control/conffiles")" "/etc/pindrel/pindrel.ini"

root=$tmp/root
dpkg -x "$deb" "$root"
check "the command" "$(readlink "$root/usr/bin/pindrel")" "../lib/pindrel/pindrel"
check "the settings link" "$(readlink "$root/usr/lib/pindrel/pindrel.ini")" "/etc/pindrel/pindrel.ini"
for f in pindrel libstkit432.so libpindrel-gtk.so; do
  check "$f installed" "$(test -f "$root/usr/lib/pindrel/$f" && echo yes)" yes
done
check "man page" "$(zcat "$root/usr/share/man/man1/pindrel.1.gz" | head -1 | cut -c1-11)" ".TH PINDREL"
check "completion" "$(test -f "$root/usr/share/bash-completion/completions/pindrel" && echo yes)" yes

# The installed program, started from its link, finds the conffile through the link beside it.
mkdir "$tmp/home"
out=$(bwrap --dev-bind / / --bind "$root/etc" /etc --setenv HOME "$tmp/home" --setenv LC_ALL C.UTF-8 \
  "$root/usr/bin/pindrel" Web Site 2>&1)
check "run from the link" "$? $out" "0 "
entry=$tmp/home/.local/share/applications/pindrel-Pindrel_20Samples-Links-freedesktop_2Eorg.desktop
check "the entry it made" "$(grep '^Exec=' "$entry" 2>/dev/null)" 'Exec="xdg-open" "https://www.freedesktop.org/"'

finish
