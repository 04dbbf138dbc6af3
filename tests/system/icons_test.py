#!/usr/bin/python3
"""The icon of each link, through the real pindrel and GLib's reading of the entries it makes, in a
scratch system of data directories: desktop entries, an icon theme, a MIME database and the user's
default applications.

Usage: icons_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import json
import os
import subprocess
import sys
import unittest

from scratch import Scratch, entry_name, label_names, menu_names, use_build, validate

BROWSER = "[Desktop Entry]\nType=Application\nName=Browser\nExec=browser %u\nIcon=fixture-browser\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


class Icons(unittest.TestCase):
    def scratch(self):
        s = Scratch(self, {})
        data = s.empty_data
        editor = s.target("editor")
        s.target("themed")
        s.target("plain")
        write(os.path.join(data, "applications", "fixture-editor.desktop"),
              '[Desktop Entry]\nType=Application\nName=Editor\nExec="%s" %%F\n'
              'Icon=fixture-editor\n' % editor.replace("\\", "\\\\"))
        write(os.path.join(data, "applications", "browser.desktop"), BROWSER)
        write(os.path.join(data, "icons", "hicolor", "48x48", "apps", "themed.png"), "png")
        write(os.path.join(data, "mime", "globs2"),
              "# a MIME database of two types\n50:application/pdf:*.pdf\n50:text/plain:*.txt\n")
        write(os.path.join(data, "mime", "icons"), "application/pdf:fixture-pdf\n")
        write(os.path.join(data, "mime", "generic-icons"),
              "application/pdf:x-office-document\ntext/plain:text-x-generic\n")
        write(os.path.join(s.home, ".config", "mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/https=missing.desktop;browser.desktop\n")
        docs = os.path.join(s.root, "docs")
        write(os.path.join(docs, "manual.pdf"), "%PDF")
        write(os.path.join(docs, "README.TXT"), "text")
        s.extra_env["PATH"] = os.path.dirname(editor) + ":/usr/bin:/bin"
        return s, editor, docs

    def test_the_themes_icon_cache_is_read_as_gtk_reads_it(self):
        s, editor, _ = self.scratch()
        s.target("also-themed")
        hicolor = os.path.join(s.empty_data, "icons", "hicolor")
        subprocess.run(["gtk-update-icon-cache", "--ignore-theme-index", "--force", "--quiet",
                        hicolor], check=True)
        # An icon added after the cache was made is not in it: GTK does not see it either.
        write(os.path.join(hicolor, "48x48", "apps", "also-themed.png"), "png")
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            for name in ("themed", "also-themed", "plain"):
                f.write("[%s]\ntitel=%s\nlocatie=%s\n" % (
                    name, name, os.path.join(os.path.dirname(editor), name)))
        for name, want in (("themed", "themed"), ("also-themed", "application-x-executable"),
                           ("plain", "application-x-executable")):
            s.run(name).check_returncode()
            entry = os.path.join(s.applications, entry_name(name))
            self.assertEqual(s.icon(entry), want, name)

    def test_an_icon_cache_that_does_not_hold_together_is_passed_over(self):
        s, editor, _ = self.scratch()
        hicolor = os.path.join(s.empty_data, "icons", "hicolor")
        themed = os.path.join(os.path.dirname(editor), "themed")
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[S]\ntitel=T\nlocatie=%s\n" % themed)
        # Version 1, the hash table at 12, and a count of buckets whose size passes the end.
        for buckets in (0xFFFFFFF0, 0x40000000, 5):
            cache = os.path.join(hicolor, "icon-theme.cache")
            with open(cache, "wb") as f:
                f.write(b"\x00\x01\x00\x00\x00\x00\x00\x0c\x00\x00\x00\x00" +
                        buckets.to_bytes(4, "big") + b"\xff" * 16)
            os.utime(cache, (2e9, 2e9))  # newer than its theme
            result = s.run("S")
            self.assertEqual(result.returncode, 0, (hex(buckets), result.stderr))

    def test_a_long_handler_id_costs_no_more_than_a_short_one(self):
        # Each '-' of a desktop file id may stand for a folder, but only where the folder before
        # it exists: an id of ten thousand dashes is not looked for ten thousand times.
        s, _, _ = self.scratch()
        write(os.path.join(s.home, ".config", "mimeapps.list"),
              "[Default Applications]\nx-scheme-handler/https=%s.desktop;browser.desktop\n" %
              "-".join(["a"] * 10000))
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[S]\ntitel=Web\nlocatie=https://example.org/\n")
        trace = os.path.join(s.root, "trace")
        result = subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=openat,stat,newfstatat",
                                 s.exe, "S"], cwd=s.elsewhere, capture_output=True, timeout=120,
                                env=s.env(ASAN_OPTIONS="detect_leaks=0"))
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(trace) as f:
            self.assertLess(sum(1 for _ in f), 300)
        self.assertEqual(s.icon(os.path.join(s.applications, entry_name("S"))),
                         "fixture-browser")

    def test_each_kind_of_location_gets_the_icon_the_system_gives_it(self):
        s, editor, docs = self.scratch()
        cases = [  # section: location, the icon
            ("entry", editor, "fixture-editor"),
            ("entry by name", "editor", "fixture-editor"),
            ("theme", os.path.join(os.path.dirname(editor), "themed"), "themed"),
            ("neither", os.path.join(os.path.dirname(editor), "plain"), "application-x-executable"),
            ("pdf", os.path.join(docs, "manual.pdf"), "fixture-pdf"),
            ("text", os.path.join(docs, "README.TXT"), "text-x-generic"),
            ("folder", docs, "folder"),
            ("handled", "https://example.org/", "fixture-browser"),
            ("unhandled web", "http://example.org/", "text-html"),
            ("other scheme", "ftp://example.org/", "applications-internet")]
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            for i, (name, location, _) in enumerate(cases):
                f.write("[%s]\ntitel=Link %d\nlocatie=%s\nfolder=Icons\n" % (name, i, location))
        for i, (name, _, want) in enumerate(cases):
            with self.subTest(name):
                result = s.run(name)
                self.assertEqual(result.returncode, 0, result.stderr)
                entry = os.path.join(s.applications, entry_name(name))
                self.assertEqual(s.icon(entry), want)
        with open(os.path.join(s.directories, label_names(cases[0][0], 1)[0])) as f:
            self.assertIn("\nIcon=folder\n", f.read())
        validate(self, [os.path.join(d, n) for d in (s.applications, s.directories)
                        for n in menu_names(d)])

    def test_an_icon_taken_from_another_entry_is_unescaped_once_and_escaped_once(self):
        # Another application's entry for the program names its icon with the string escapes of
        # key files: pindrel's entry shows the same icon, as GLib reads both.
        s, editor, _ = self.scratch()
        write(os.path.join(s.empty_data, "applications", "fixture-editor.desktop"),
              '[Desktop Entry]\nType=Application\nName=Editor\nExec="%s"\n'
              'Icon=\\sMy\\sIcons\\\\x\n' % editor)
        theirs = os.path.join(s.empty_data, "applications", "fixture-editor.desktop")
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[S]\ntitel=Editor\nlocatie=%s\n" % editor)
        self.assertEqual(s.run("S").returncode, 0)
        self.assertEqual(s.icon(os.path.join(s.applications, entry_name("S"))),
                         s.icon(theirs))
        self.assertEqual(s.icon(theirs).strip(), "My Icons\\x")

    def test_an_icon_no_entry_can_carry_is_not_copied(self):
        s, editor, _ = self.scratch()
        theirs = os.path.join(s.empty_data, "applications", "fixture-editor.desktop")
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[S]\ntitel=Editor\nlocatie=%s\n" % editor)
        for icon in (b"a\x1b]0;x\x07", "a\u009bb".encode(), b"a\xffb", b"a\x00b", b"i" * (1 << 20)):
            with open(theirs, "wb") as f:
                f.write(b'[Desktop Entry]\nType=Application\nName=Editor\nExec="%s"\nIcon=%s\n' %
                        (editor.encode(), icon))
            result = s.run("S")
            self.assertEqual(result.returncode, 0, result.stderr)
            entry = os.path.join(s.applications, entry_name("S"))
            validate(self, [entry])
            with open(entry, "rb") as f:
                self.assertIn(b"\nIcon=application-x-executable\n", f.read())
            listed = json.loads(s.run("--list", "--json").stdout)
            self.assertEqual([e["state"] for e in listed["sections"]], ["installed"])
        # The section's own icoon is refused as any value is.
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[T]\ntitel=Other\nlocatie=%s\nicoon=a\x1b[2Jb\n" % editor)
        result = s.run("T")
        self.assertEqual(result.returncode, 1)
        self.assertIn('refused: the link icon "a\\x1b[2Jb" holds a control character',
                      result.stderr.decode())
        self.assertFalse(os.path.exists(os.path.join(s.applications, entry_name("T"))))

    def test_an_icon_the_system_would_now_choose_otherwise_changes_nothing(self):
        # The link took its icon from the program's entry, which names another one now. The link
        # stays as it is until its own settings change.
        s, editor, _ = self.scratch()
        entry = os.path.join(s.applications, entry_name("S"))
        ini = os.path.join(s.app, "pindrel.ini")
        with open(ini, "w") as f:
            f.write("[S]\ntitel=Editor\nlocatie=%s\n" % editor)
        self.assertEqual(s.run("S").returncode, 0)
        with open(entry, "rb") as f:
            made = f.read()
        write(os.path.join(s.empty_data, "applications", "fixture-editor.desktop"),
              '[Desktop Entry]\nType=Application\nName=Editor\nExec="%s"\nIcon=newer\n' % editor)
        self.assertEqual([e["state"] for e in json.loads(s.run("--list", "--json").stdout)[
            "sections"]], ["installed"])
        self.assertFalse(json.loads(s.run("--json", "--check", "S").stdout)["changed"])
        self.assertFalse(json.loads(s.run("--json", "S").stdout)["changed"])
        with open(entry, "rb") as f:
            self.assertEqual(f.read(), made)
        self.assertEqual(s.icon(entry), "fixture-editor")

        # What the link was made from changes: its icon is chosen anew. An icon the section
        # named is never kept once the section names none.
        for text, want in (("locatie=editor\n", "newer"), ("locatie=editor\nicoon=mine\n", "mine"),
                           ("locatie=editor\n", "newer")):
            with open(ini, "w") as f:
                f.write("[S]\ntitel=Editor\n" + text)
            self.assertEqual(s.run("S").returncode, 0)
            self.assertEqual(s.icon(entry), want, text)

    def test_a_terminal_programs_link_runs_in_a_terminal_as_its_own_entry_does(self):
        s, editor, _ = self.scratch()
        tui = s.target("tui")
        write(os.path.join(s.empty_data, "applications", "tui.desktop"),
              '[Desktop Entry]\nType=Application\nName=TUI\nExec=tui %F\nTerminal=true\n'
              'Icon=fixture-tui\n')
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[T]\ntitel=T\nlocatie=%s\nicoon=mine\n[E]\ntitel=E\nlocatie=%s\n" % (tui, editor))
        for section in ("T", "E"):
            self.assertEqual(s.run(section).returncode, 0)
        entries = [os.path.join(s.applications, entry_name(n)) for n in "TE"]
        validate(self, entries)
        terminal = subprocess.run(
            ["/usr/bin/python3", "-c", "import sys, gi; gi.require_version('Gio', '2.0'); "
             "from gi.repository import Gio; print([Gio.DesktopAppInfo.new_from_filename(p)."
             "get_boolean('Terminal') for p in sys.argv[1:]])", *entries],
            capture_output=True, text=True, check=True, env=s.env()).stdout.strip()
        self.assertEqual(terminal, "[True, False]")
        self.assertEqual(s.icon(entries[0]), "mine")
        self.assertEqual([e["state"] for e in json.loads(s.run("--list", "--json").stdout)[
            "sections"]], ["installed", "installed"])

    def test_a_location_to_come_is_judged_by_its_name(self):
        s, _, docs = self.scratch()
        report, tool = os.path.join(docs, "report.pdf"), os.path.join(docs, "tool")
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[R]\ntitel=Report\nlocatie=%s\nfolder=G\n[T]\ntitel=Tool\nlocatie=%s\n"
                    "folder=G\n" % (report, tool))
        said = {}
        for section in ("R", "T"):
            result = s.run(section)
            self.assertEqual(result.returncode, 0, result.stderr)
            said[section] = result.stderr.decode()
        self.assertIn('warning: the file "%s" does not exist yet' % report, said["R"])
        self.assertIn('warning: the program "%s" does not exist yet' % tool, said["T"])
        entry = os.path.join(s.applications, entry_name("R"))
        with open(entry) as f:
            self.assertIn('\nExec="xdg-open" "%s"\n' % report, f.read())
        self.assertEqual(s.icon(entry), "fixture-pdf")
        # Once the document is there, GNOME's menu shows its link, as it shows every document's.
        write(report, "%PDF")
        self.assertIn((("G",), "Report"), [(p, t) for p, t, _ in s.entries()])
        self.assertEqual([e["state"] for e in json.loads(s.run("--list", "--json").stdout)[
            "sections"]], ["installed", "installed"])

    def test_icoon_names_the_icon_and_is_optional(self):
        s, editor, _ = self.scratch()
        image = os.path.join(s.root, "my icon.png")
        write(image, "png")
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[Path]\ntitel=P\nlocatie=%s\nicoon=%s\n" % (editor, image) +
                    "[Theme]\ntitel=T\nlocatie=https://example.org/\nicoon=mine\n")
        for section, want in (("Path", image), ("Theme", "mine")):
            result = s.run(section)
            # A missing folder is said; a missing icoon never is.
            self.assertNotIn("icoon", result.stderr.decode())
            self.assertEqual(s.icon(os.path.join(s.applications, entry_name(section))), want)
        self.assertIn("icoon = mine", s.run("--check", "Theme").stdout.decode())

    def test_a_package_builds_link_takes_no_icon_from_the_build_machine(self):
        s, editor, _ = self.scratch()
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[Ed]\ntitel=Ed\nlocatie=%s\nfolder=G\n"
                    "[Site]\ntitel=Site\nlocatie=https://example.org/\nfolder=G\n" % editor)
        root = os.path.join(s.elsewhere, "debian", "example")
        staged = lambda section: os.path.join(root, "usr/share/applications", entry_name(section))
        for section in ("Ed", "Site"):
            self.assertEqual(s.run("--system", "--destdir", root, section).returncode, 0)
        # Not the build machine's entry for the program, nor its browser's icon.
        self.assertEqual(s.icon(staged("Ed")), "application-x-executable")
        self.assertEqual(s.icon(staged("Site")), "text-html")
        # The package's own entry for its program, in the tree it installs, is.
        write(os.path.join(root, "usr/share/applications", "example-editor.desktop"),
              '[Desktop Entry]\nType=Application\nName=Editor\nExec="%s"\nIcon=example\n'
              % editor)
        os.unlink(staged("Ed"))
        self.assertEqual(s.run("--system", "--destdir", root, "Ed").returncode, 0)
        self.assertEqual(s.icon(staged("Ed")), "example")

    def test_a_links_icon_is_not_taken_from_pindrels_own_links(self):
        s, editor, _ = self.scratch()
        with open(os.path.join(s.app, "pindrel.ini"), "w") as f:
            f.write("[Mine]\ntitel=M\nlocatie=/bin/true\nicoon=mine\n"
                    "[Other]\ntitel=O\nlocatie=/bin/true\n")
        for section in ("Mine", "Other"):
            self.assertEqual(s.run(section).returncode, 0)
        self.assertEqual(s.icon(os.path.join(s.applications, entry_name("Other"))),
                         "application-x-executable")


if __name__ == "__main__":
    use_build(sys.argv.pop(1))
    unittest.main(verbosity=2)
