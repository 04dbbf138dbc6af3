#!/bin/bash
# The debian/rules recipe of docs/many-machines.md, as written there: a sample source package
# whose build installs its program and stages its menu entry with pindrel, built with
# dpkg-buildpackage and debhelper, checked by lintian, installed into a scratch root with dpkg,
# kept whole by a local admin's run and removal of the same section, and purged to nothing.
set -u
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../.."
source "$here/check.sh"
built_package "debian recipe"

# pindrel as its package installs it, on PATH for the recipe.
dpkg -x "$deb" "$tmp/pindrel"
export PATH="$tmp/pindrel/usr/bin:$PATH"

src=$tmp/example-1.0
mkdir -p "$src/debian/source"
printf '#!/bin/sh\necho example\n' > "$src/example-tool"
printf 'all:\ninstall:\n\tinstall -D -m 0755 example-tool $(DESTDIR)/usr/bin/example-tool\n' \
  > "$src/Makefile"
printf '[Example]\ntitel=Example\nlocatie=/usr/bin/example-tool\nfolder=Examples\n' \
  > "$src/debian/menu.ini"
echo "3.0 (native)" > "$src/debian/source/format"
cat > "$src/debian/control" <<'EOF'
Source: example
Section: misc
Priority: optional
Maintainer: Example Maintainer <example@example.invalid>
Build-Depends: debhelper-compat (= 13)
Standards-Version: 4.6.2
Rules-Requires-Root: no

Package: example
Architecture: all
Depends: ${misc:Depends}
Description: a program whose menu entry pindrel stages
 A sample package that ships its menu entry as its own files.
EOF
cat > "$src/debian/changelog" <<'EOF'
example (1.0) unstable; urgency=medium

  * A sample.

 -- Example Maintainer <example@example.invalid>  Sun, 03 Jan 2027 00:00:00 +0000
EOF
cat > "$src/debian/copyright" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: 2027 Example Maintainer
License: MIT
 Permission is hereby granted, free of charge, to any person obtaining a copy of this software,
 to deal in it without restriction.
EOF
# debian/rules: dh, and the recipe's lines as the document has them.
recipe=$(awk '/^```make$/{on=1; next} /^```$/{on=0} on' docs/many-machines.md)
check "the document's recipe" "$(grep -c 'pindrel --system --destdir' <<< "$recipe")" 1
printf '#!/usr/bin/make -f\n%%:\n\tdh $@\n\n%s\n' "$recipe" > "$src/debian/rules"
chmod +x "$src/debian/rules"

built=$(cd "$src" && dpkg-buildpackage -us -uc -b 2>&1)
check "built" "$?" 0
example=$tmp/example_1.0_all.deb
[[ -f $example ]] || { echo "$built"; finish; exit 1; }
check "the build said nothing of pindrel's" "$(grep '^pindrel: ' <<< "$built")" ""
check "lintian errors" "$(lintian --fail-on error "$example" 2>/dev/null | grep '^E:')" ""
check "the package's files" "$(dpkg-deb -c "$example" | awk '{print $6}' | grep pindrel | sort)" \
"./etc/xdg/menus/applications-merged/pindrel-Examples-Example.menu
./usr/share/applications/pindrel-/
./usr/share/applications/pindrel-/example.desktop
./usr/share/desktop-directories/pindrel--example--1.directory"
mkdir "$tmp/control" && dpkg-deb -e "$example" "$tmp/control"
check "conffiles" "$(cat "$tmp/control/conffiles")" \
  "/etc/xdg/menus/applications-merged/pindrel-Examples-Example.menu"
dpkg-deb -x "$example" "$tmp/files"
entry=$tmp/files/usr/share/applications/pindrel-/example.desktop
check "its owner, the same on every build" "$(grep '^X-Pindrel-Owner=' "$entry")" \
  "X-Pindrel-Owner=example"
check "its program's icon: none of the build machine's" "$(grep '^Icon=' "$entry")" \
  "Icon=application-x-executable"

# Installed by dpkg into a scratch root; a local admin runs and removes the same section there.
target=$tmp/target
mkdir -p "$target/var/lib/dpkg/info" "$target/var/lib/dpkg/updates"
touch "$target/var/lib/dpkg/status"
dpkg --root="$target" --log=/dev/null --force-script-chrootless -i "$example" >/dev/null 2>&1
check "installed" "$(test -f "$target/usr/bin/example-tool" && echo yes)" yes
# Its title and group, and so its place in the menu: a program of this machine's.
printf '[Example]\ntitel=Example\nlocatie=/bin/true\nfolder=Examples\n' > "$tmp/admin.ini"
admin=(--system --data-dir "$target/usr/local/share" --config-dir "$target/etc/xdg"
  --file "$tmp/admin.ini")
out=$(HOME=$tmp/home pindrel "${admin[@]}" Example 2>&1)
check "an admin's run of the same section" "$? $out" "0 "
out=$(HOME=$tmp/home pindrel "${admin[@]}" --remove Example 2>&1)
check "and its removal" "$? $out" "0 removed: [Example]"
check "dpkg -V" "$(dpkg --root="$target" -V example 2>&1)" ""
dpkg --root="$target" --log=/dev/null --force-script-chrootless --purge example >/dev/null 2>&1
check "purged: nothing of pindrel's left" \
  "$(cd "$target" && find usr etc \( -type f -o -type l \) -name 'pindrel*' 2>/dev/null)" ""

finish
