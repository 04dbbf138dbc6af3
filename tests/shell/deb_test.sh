#!/bin/bash
# The Debian package: built by scripts/make-deb, checked by lintian, unpacked into a scratch root
# and run from its /usr/bin link, with the scratch root's /etc in place of the system's.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
source "$here/check.sh"
built_package deb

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
entry=$tmp/home/.local/share/applications/pindrel-/web_20site.desktop
check "the entry it made" "$(grep '^Exec=' "$entry" 2>/dev/null)" 'Exec="xdg-open" "https://www.freedesktop.org/"'

# A package of an application that ships its menu entry: staged at build time with --destdir for
# a target of /usr/share, shipped as the package's own files, installed and purged by dpkg.
pkg=$tmp/example
mkdir -p "$pkg/DEBIAN"
printf '%s\n' "Package: pindrel-example" "Version: 1.0" "Architecture: all" \
  "Maintainer: pindrel <pindrel@example.invalid>" "Description: an entry staged by pindrel" \
  > "$pkg/DEBIAN/control"
printf '[Example]\ntitel=Example\nlocatie=/bin/true\nfolder=Examples\n' > "$tmp/example.ini"
out=$(cd "$tmp" && HOME="$tmp/home" "$root/usr/bin/pindrel" --system --destdir example \
  --file example.ini Example 2>&1)
check "staged" "$? $out" "0 "
check "the staged files" "$(cd "$pkg" && find . -path ./DEBIAN -prune -o \( -type f -o -type l \) -print | sort)" \
"./etc/xdg/menus/applications-merged/pindrel-Examples-Example.menu
./usr/share/applications/pindrel-/example.desktop
./usr/share/desktop-directories/pindrel--example--1.directory"
check "valid" "$(desktop-file-validate "$pkg/usr/share/applications/pindrel-/"*.desktop 2>&1)" ""
dpkg-deb --root-owner-group --build "$pkg" "$tmp/example.deb" >/dev/null
target=$tmp/target
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status"
dpkg --root="$target" --log=/dev/null --force-script-chrootless -i "$tmp/example.deb" >/dev/null 2>&1
check "installed" "$(test -f "$target/usr/share/applications/pindrel-/example.desktop" && echo yes)" yes
mkdir -p "$tmp/menu-home" "$tmp/root-menus/menus"
# GNOME's root menu, without what other programs merged into the machine's.
cp /etc/xdg/menus/gnome-applications.menu "$tmp/root-menus/menus/"
menu=$(env -i HOME="$tmp/menu-home" XDG_MENU_PREFIX=gnome- XDG_DATA_DIRS="$target/usr/share" \
  XDG_CONFIG_DIRS="$target/etc/xdg:$tmp/root-menus" /usr/bin/python3 -c '
import gi
gi.require_version("GMenu", "3.0")
from gi.repository import GMenu
tree = GMenu.Tree.new("gnome-applications.menu", GMenu.TreeFlags.NONE)
tree.load_sync()
def walk(directory, path):
    it = directory.iter()
    while True:
        kind = it.next()
        if kind == GMenu.TreeItemType.INVALID:
            return
        if kind == GMenu.TreeItemType.DIRECTORY:
            walk(it.get_directory(), path + [it.get_directory().get_name()])
        elif kind == GMenu.TreeItemType.ENTRY:
            print("/".join(path + [it.get_entry().get_app_info().get_name()]))
walk(tree.get_root_directory(), [])')
check "GNOME shows it" "$menu" "Examples/Example"
dpkg --root="$target" --log=/dev/null --force-script-chrootless --purge pindrel-example >/dev/null 2>&1
check "purged: nothing left" "$(cd "$target" && find usr etc -mindepth 0 2>/dev/null | sort)" ""

finish
