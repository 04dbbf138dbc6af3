#!/usr/bin/python3
"""End to end: the real pindrel and libstkit432.so in a scratch directory with a scratch HOME,
the results checked with the clients that desktops run: desktop-file-validate, GNOME's menu library
and GLib's launcher.

Usage: end_to_end_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import json
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

from scratch import (BUILT, Scratch, entry_name, ini_text, menu_names, place_name, use_build,
                     validate)


class WholeRun(unittest.TestCase):
    def test_makes_the_group_and_the_link(self):
        s = Scratch(self, {})
        target = s.target("editor")
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text({"My App": {"titel": "My Editor", "locatie": target,
                                         "folder": "Tools\\Text"}}))
        result = s.run("My", "App")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        entries = s.entries()
        self.assertEqual([(p, t) for p, t, _ in entries], [(("Tools", "Text"), "My Editor")])
        validate(self, [os.path.join(d, n) for d in (s.applications, s.directories)
                        for n in menu_names(d)])
        self.assertEqual(s.launch(entries[0][2]), [target])

    def test_a_location_with_arguments_starts_the_program_with_them(self):
        # As a Windows shortcut's Target: the program, then what follows it; a path with blanks
        # that is there stays whole.
        s = Scratch(self, {})
        target = s.target("editor")
        spaced = s.target("my editor")
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text({
                "A": {"titel": "A", "locatie": '%s /etc/motd "two words"' % target, "folder": "G"},
                "Q": {"titel": "Q", "locatie": '"%s" -x' % spaced, "folder": "G"},
                "W": {"titel": "W", "locatie": spaced, "folder": "G"}}))
        for section in "AQW":
            result = s.run(section)
            self.assertEqual((result.returncode, result.stderr), (0, b""), section)
        entries = {t: e for _, t, e in s.entries()}
        self.assertEqual(s.launch(entries["A"]), [target, "/etc/motd", "two words"])
        self.assertEqual(s.launch(entries["Q"]), [spaced, "-x"])
        self.assertEqual(s.launch(entries["W"]), [spaced])
        self.assertEqual([e["state"] for e in json.loads(s.run("--list", "--json").stdout)[
            "sections"]], ["installed"] * 3)

    def test_a_relative_location_is_taken_from_the_settings_folder(self):
        # Not from the folder pindrel was started in: the menu starts the program from elsewhere.
        s = Scratch(self, {"A": {"titel": "A", "locatie": "tool/editor --x", "folder": "G"},
                           "H": {"titel": "H", "locatie": "~/tool/editor", "folder": "G"}})
        other = os.path.join(s.root, "other")
        for folder in (s.app, other, s.home):
            os.makedirs(os.path.join(folder, "tool"))
            shutil.copy2(s.target("editor"), os.path.join(folder, "tool", "editor"))
        settings = os.path.join(other, "settings.ini")
        with open(settings, "wb") as f:
            f.write(ini_text({"B": {"titel": "B", "locatie": "tool/editor", "folder": "G"}}))
        for args in (["A"], ["--file", settings, "B"], ["H"]):
            result = s.run(*args)
            self.assertEqual((result.returncode, result.stderr), (0, b""), args)
        entries = {t: e for _, t, e in s.entries()}
        self.assertEqual(s.launch(entries["A"]), [os.path.join(s.app, "tool/editor"), "--x"])
        # "~/" is the home folder.
        self.assertEqual(s.launch(entries["H"]), [os.path.join(s.home, "tool/editor")])
        self.assertEqual(s.launch(entries["B"]), [os.path.join(other, "tool/editor")])
        for args in ([], ["--file", settings]):
            states = [e["state"] for e in json.loads(s.run(*args, "--list", "--json").stdout)[
                "sections"]]
            self.assertEqual(states, ["installed"] * (2 if args == [] else 1), args)

    def test_settings_are_found_beside_the_real_executable(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        link = os.path.join(s.elsewhere, "pindrel")
        os.symlink(s.exe, link)
        with open(os.path.join(s.elsewhere, "pindrel.ini"), "w") as f:
            f.write("[S]\ntitel=wrong\n")
        result = s.run("S", exe=link)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "T")])

    def test_no_argument_ends_at_once_touching_nothing(self):
        s = Scratch(self, b"", library=False)
        os.unlink(os.path.join(s.app, "pindrel.ini"))
        result = s.run()
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(s.files(), [])

    def test_no_argument_opens_no_file(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true"}})
        trace = os.path.join(s.root, "trace")
        subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=%file,readlink", s.exe],
                       cwd=s.elsewhere, env=s.env(LANG="de_DE", ASAN_OPTIONS="detect_leaks=0"),
                       check=True, timeout=60)  # LeakSanitizer cannot work under strace
        with open(trace) as f:
            calls = f.read()
        for name in ("pindrel.ini", "libstkit432", "/usr/lib/locale", s.home):
            self.assertNotIn(name, calls)

    def test_missing_section_shows_three_messages_and_makes_no_link(self):
        s = Scratch(self, {"Other": {"titel": "x"}})
        result = s.run("Absent")
        lines = result.stderr.decode().splitlines()
        # The section's absence is said once, with the file and what it has.
        self.assertEqual(lines[:3], [
            'pindrel: not found: "titel" in [Absent] of %s: no such section (the file has '
            '1 section)' % os.path.join(s.app, "pindrel.ini"),
            'pindrel: not found: "locatie"', 'pindrel: not found: "folder"'])
        self.assertEqual(len(lines), 4)
        self.assertIn("no title", lines[3])
        self.assertEqual(result.returncode, 2)
        self.assertEqual([f for f in s.files() if f.endswith((".desktop", ".menu"))], [])

    def test_missing_folder_puts_the_link_with_the_programs_of_no_category(self):
        s = Scratch(self, {"S": {"titel": "Top", "locatie": "/bin/true"}})
        result = s.run("S")
        self.assertEqual(result.stderr.decode(),
                         'pindrel: not found: "folder" in [S] of %s: no such key\n'
                         % os.path.join(s.app, "pindrel.ini"))
        self.assertEqual(result.returncode, 0)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Other",), "Top")])
        self.assertEqual([f for f in s.files() if f.endswith(".menu")], [])

    def test_an_earlier_pindrels_top_level_menu_for_a_link_without_a_group_goes(self):
        # An earlier pindrel merged a link without a group into the menu's top.
        s = Scratch(self, {"S": {"titel": "Top", "locatie": "/bin/true"}})
        os.makedirs(s.merged)
        old = os.path.join(s.merged, "pindrel-Top.menu")
        with open(old, "w") as f:
            f.write("<!-- Made by pindrel -->\n<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu "
                    "1.0//EN\"\n \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                    "<Menu>\n  <Name>Applications</Name>\n  <Include>\n    <Filename>pindrel-Top"
                    ".desktop</Filename>\n  </Include>\n</Menu>\n")
        self.assertIn("would remove: " + old, s.run("--check", "S").stdout.decode())
        self.assertTrue(os.path.exists(old))
        s.run("S").check_returncode()
        self.assertFalse(os.path.exists(old))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Other",), "Top")])
        # One that pindrel did not write stays.
        with open(old, "w") as f:
            f.write("<Menu><Name>Applications</Name></Menu>\n")
        s.run("S").check_returncode()
        self.assertTrue(os.path.exists(old))

    def test_toolkit_missing_is_reported(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}},
                    library=False)
        result = s.run("S")
        self.assertEqual(result.returncode, 3)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("cannot load the setup toolkit", lines[0])
        self.assertIn(os.path.join(s.app, "libstkit432.so"), lines[0])


class Details(unittest.TestCase):
    def test_a_description_keywords_arguments_a_working_folder_and_a_terminal(self):
        s = Scratch(self, {})
        program = os.path.join(s.root, "bin", "where")
        os.makedirs(os.path.dirname(program))
        with open(program, "w") as f:  # records the folder it starts in, then its arguments
            f.write("#!/bin/sh\nprintf '%s\\0' \"$PWD\" \"$@\" > \"$PINDREL_TEST_RECORD.tmp\" && "
                    "mv \"$PINDREL_TEST_RECORD.tmp\" \"$PINDREL_TEST_RECORD\"\n")
        os.chmod(program, 0o755)
        os.makedirs(os.path.join(s.home, "work"))
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text({
                "D": {"titel": "Finder", "locatie": program + " --first", "folder": "Tools",
                      "omschrijving": "Tells where it starts", "trefwoorden": "where;folder",
                      "argumenten": "-R '/etc/my file' \"a \\\"b\\\"\"", "werkmap": "~/work",
                      "terminal": "nee"},
                "T": {"titel": "Shell", "locatie": program, "folder": "Tools", "terminal": "ja"},
                "Bad": {"titel": "Bad", "locatie": program, "argumenten": "'unended"}}))
        for section in "DT":
            result = s.run(section)
            self.assertEqual((result.returncode, result.stderr), (0, b""), section)
        entries = {t: e for _, t, e in s.entries()}
        self.assertEqual(s.launch(entries["Finder"]),
                         [os.path.join(s.home, "work"), "--first", "-R", "/etc/my file", 'a "b"'])
        # As GIO reads them, for GNOME Shell's search.
        read = subprocess.run([sys.executable, "-c", """
import sys, gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio
for path in sys.argv[1:]:
    info = Gio.DesktopAppInfo.new_from_filename(path)
    print(info.get_description(), info.get_keywords(), info.get_boolean("Terminal"))
""", entries["Finder"]["path"], entries["Shell"]["path"]], capture_output=True, text=True,
            env=s.env(), check=True).stdout.splitlines()
        self.assertEqual(read, ["Tells where it starts ['where', 'folder'] False",
                                "None [] True"])
        validate(self, [entries[t]["path"] for t in ("Finder", "Shell")])
        # As XFCE's menu library reads them, and its launcher builds the command; KDE's menu
        # lists the entry.
        (xfce,) = [e for _, t, e in s.entries("xfce") if t == "Finder"]
        self.assertEqual((xfce["command"], xfce["folder"], xfce["comment"],
                          sorted(xfce["keywords"])),
                         ([program, "--first", "-R", "/etc/my file", 'a "b"'],
                          os.path.join(s.home, "work"), "Tells where it starts",
                          ["folder", "where"]))
        self.assertEqual(sorted(p for p, _, _ in s.entries("kde")), [("Tools",), ("Tools",)])
        self.assertEqual([e["state"] for e in json.loads(s.run("--list", "--json").stdout)[
            "sections"]], ["installed", "installed", "not installed"])
        # A check tells each value that is there, and a key written another way; an argument sh
        # cannot read is refused.
        self.assertIn("werkmap = ~/work", s.run("--check", "D").stdout.decode())
        with open(os.path.join(s.app, "pindrel.ini"), "ab") as f:
            f.write(b"[English]\ntitel=E\nlocatie=/bin/true\nfolder=G\ndescription=Says it\n")
        self.assertIn('note: [English] has "description", which pindrel does not read; did you '
                      'mean "omschrijving"?', s.run("--check", "English").stderr.decode())
        result = s.run("Bad")
        self.assertEqual(result.returncode, 1)
        self.assertIn("refused: the link arguments", result.stderr.decode())
        for value in ("maybe", "2"):
            with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
                f.write(ini_text({"T": {"titel": "Shell", "locatie": program, "terminal": value}}))
            result = s.run("T")
            self.assertEqual(result.returncode, 1, value)
            self.assertIn('"terminal" is', result.stderr.decode())


class Values(unittest.TestCase):
    ODD = [
        "sp ace", 'dq"uote', "ap'os", "dol$HOME", "back`tick`", "back\\slash", "per%cent",
        "eq=ual", "caf\u00e9 \u65e5\u672c", "semi;amp&lt<gt>pipe|", "-dash", "hash#", "~tilde",
    ]

    def test_odd_titles_and_locations_read_back_and_launch_exactly(self):
        s = Scratch(self, {})
        sections = {}
        for i, odd in enumerate(self.ODD):
            sections["S%d" % i] = {"titel": "Title " + odd, "locatie": s.target(odd + "/run " + odd),
                                  "folder": "Group " + odd}
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text(sections))
        for name in sections:
            result = s.run(name)
            self.assertEqual((result.returncode, result.stderr), (0, b""), name)
        entries = {t: (p, e) for p, t, e in s.entries()}
        for keys in sections.values():
            path, entry = entries[keys["titel"]]
            self.assertEqual(path, tuple(keys["folder"].split("\\")))  # '\\' nests groups
            self.assertEqual(s.launch(entry), [keys["locatie"]], keys["titel"])
        validate(self, [os.path.join(d, n) for d in (s.applications, s.directories)
                        for n in menu_names(d)])

    def test_addresses_and_files_are_opened(self):
        s = Scratch(self, {})
        document = os.path.join(s.root, "notes.txt")
        open(document, "w").close()
        sections = {"Web": {"titel": "Web", "locatie": "https://example.org/a?b=1&c=$x;`y`"},
                    "Doc": {"titel": "Doc", "locatie": document},
                    "Dir": {"titel": "Dir", "locatie": s.root}}
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text(sections))
        for name in sections:
            self.assertEqual(s.run(name).returncode, 0)
        entries = {t: e for _, t, e in s.entries()}
        for keys in sections.values():
            self.assertEqual(s.launch(entries[keys["titel"]], recorder=True),
                             ["xdg-open", keys["locatie"]])

    def test_a_latin1_locale_reads_latin1_and_the_menu_shows_it_right(self):
        locales = os.path.join(tempfile.mkdtemp(prefix="pindrel-locales-"))
        self.addCleanup(shutil.rmtree, locales, True)
        subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1",
                        os.path.join(locales, "en_US.ISO-8859-1")], check=True,
                       capture_output=True)
        s = Scratch(self, b"[Caf\xe9]\ntitel=Th\xe9 \xe0 la menthe\nlocatie=/bin/true\n"
                          b"folder=Gr\xfcn\n")
        result = s.run(b"Caf\xe9", LC_ALL="en_US.ISO-8859-1", LOCPATH=locales)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual([(p, t) for p, t, _ in s.entries()],
                         [(("Gr\u00fcn",), "Th\u00e9 \u00e0 la menthe")])
        # What the toolkit says reaches the terminal in the locale's charset, as the program's
        # own lines do.
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(b"[Caf\xe9]\ntitel=Th\xe9\x01\nlocatie=/bin/true\n")
        result = s.run(b"Caf\xe9", LC_ALL="en_US.ISO-8859-1", LOCPATH=locales)
        self.assertEqual(result.returncode, 1)
        self.assertIn(b'refused: the link title "Th\xe9\\x01" holds a control character',
                      result.stderr)
        # A UTF-8 or UTF-16 file's title and group that Latin-1 cannot hold reach the menu whole.
        greek = ("[Greek]\ntitel=\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac\n"
                 "locatie=/bin/true\nfolder=\u039f\u03bc\u03ac\u03b4\u03b1\n")
        for data in (greek.encode(), b"\xff\xfe" + greek.encode("utf-16-le")):
            with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
                f.write(data)
            result = s.run("Greek", LC_ALL="en_US.ISO-8859-1", LOCPATH=locales)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
            self.assertIn((("\u039f\u03bc\u03ac\u03b4\u03b1",),
                           "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"),
                          [(p, t) for p, t, _ in s.entries()])
            listed = s.run("--list", LC_ALL="en_US.ISO-8859-1", LOCPATH=locales)
            self.assertIn(b"[Greek] installed", listed.stdout)

    def test_long_title_is_cut_to_254_characters(self):
        s = Scratch(self, {"S": {"titel": "\u00e9" * 300, "locatie": "/bin/true"}})
        self.assertEqual(s.run("S").returncode, 0)
        # 254 bytes in UTF-8: 127 whole characters, none split.
        self.assertEqual([t for _, t, _ in s.entries()], ["\u00e9" * 127])

    def test_folder_leading_out_of_programs_is_refused(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "..\\..\\.."}})
        result = s.run("S")
        self.assertEqual(result.returncode, 1)
        self.assertIn("leads out of the Programs folder", result.stderr.decode())
        self.assertEqual([f for f in s.files() if f.endswith((".desktop", ".menu"))], [])

    def test_missing_program_is_linked_with_a_warning(self):
        s = Scratch(self, {"S": {"titel": "Later", "locatie": "/opt/not/yet"}})
        result = s.run("S")
        self.assertEqual(result.returncode, 0)
        self.assertIn("does not exist yet", result.stderr.decode())
        self.assertEqual(len(menu_names(s.applications)), 1)

    def test_path_entries_that_name_the_current_folder_are_not_searched(self):
        # Empty and relative PATH entries name pindrel's current folder, not the one a menu
        # starts the program in: a program found only there does not exist for the link.
        s = Scratch(self, {"S": {"titel": "Tool", "locatie": "tool"}})
        program = os.path.join(s.elsewhere, "tool")
        with open(program, "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(program, 0o755)
        os.makedirs(os.path.join(s.empty_data, "applications"))
        with open(os.path.join(s.empty_data, "applications", "tool.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Tool\nExec=tool\nIcon=tool-icon\n")
        for path in (":/usr/bin:/bin", ".:/usr/bin", "/usr/bin::/bin", "/usr/bin:bin/.."):
            result = s.run("S", PATH=path)
            self.assertEqual(result.returncode, 0, path)
            self.assertIn("does not exist yet", result.stderr.decode(), path)
            (entry,) = [os.path.join(s.applications, n) for n in menu_names(s.applications)]
            with open(entry) as f:
                self.assertIn("\nIcon=application-x-executable\n", f.read(), path)


class Files(unittest.TestCase):
    def test_rerun_and_replacement_leave_one_entry(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        s.run("S")
        before = s.contents()
        s.run("S")
        self.assertEqual(s.contents(), before)
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text({"S": {"titel": "T", "locatie": "/bin/false", "folder": "G"}}))
        self.assertEqual(s.run("S").returncode, 0)
        entries = s.entries()
        self.assertEqual([(p, t) for p, t, _ in entries], [(("G",), "T")])
        with open(entries[0][2]["path"]) as f:
            self.assertIn('Exec="/bin/false"', f.read())

    def test_files_not_written_by_pindrel_are_left_alone(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true"}})
        theirs = os.path.join(s.applications, entry_name("S"))
        os.makedirs(os.path.dirname(theirs))
        with open(theirs, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Theirs\nExec=/bin/true\n")
        result = s.run("S")
        self.assertEqual(result.returncode, 1)
        self.assertIn("left alone", result.stderr.decode())
        with open(theirs) as f:
            self.assertIn("Name=Theirs", f.read())
        # A symbolic link at the name is not followed.
        os.unlink(theirs)
        outside = os.path.join(s.root, "outside")
        os.symlink(outside, theirs)
        self.assertEqual(s.run("S").returncode, 1)
        self.assertFalse(os.path.exists(outside))
        self.assertTrue(os.path.islink(theirs))

    def test_each_desktops_menu_shows_every_case(self):
        # Cinnamon's menu library merges only cinnamon-applications-merged; MATE's makes its own
        # link; XFCE's, KDE's and LXDE's merge applications-merged.
        cases = {"Two levels": ("T", "/bin/true", "Tools\\Text"),
                 "Same group": ("U", "/bin/true", "Tools\\Text"),
                 "No group": ("Top", "/bin/true", ""),
                 "Not ASCII": ("Caf\u00e9 \u65e5\u672c", "/bin/true", "\u00dcn\u00efc\u00f8d\u00e9\\Gr\u00fc\u00dfe"),
                 "Punctuation": ('Tom & Jerry; "quoted" \\ name', "/bin/true", "Punct"),
                 "Blanks": ("Blanks", "{program}", "Paths"),
                 "Document": ("Notes", "/etc/os-release", "Docs"),
                 "Address": ("Site", "https://example.org/a?b=c&d", "Web")}
        # A link without a group goes where each lists the programs of no category.
        catch_all = {"gnome": "Other", "cinnamon": "Other", "mate": "Other", "xfce": "Other",
                     "kde": "Applications", "lxde": "Other", "lxqt": "Other"}
        if not os.path.exists(BUILT["lxqt_menu"]):
            del catch_all["lxqt"]  # built without libqtxdg
        for desktop, other in catch_all.items():
            with self.subTest(desktop=desktop):
                s = Scratch(self, {})  # a home of its own: menu libraries write there
                program = s.target("dir with blanks/run me")
                with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
                    f.write(ini_text({name: {"titel": t, "locatie": l.format(program=program),
                                             "folder": g} for name, (t, l, g) in cases.items()}))
                for name in cases:
                    s.run(*name.split()).check_returncode()
                titles = {}  # desktop-file id -> Name, for KDE's tree, which shows ids only
                for entry in menu_names(s.applications):
                    with open(os.path.join(s.applications, entry), encoding="utf-8") as f:
                        titles[entry.replace("/", "-")] = \
                            re.search(r"^Name=(.*)$", f.read(), re.M).group(1)
                # The name as the menu shows it; KDE's tree names none: the entry's own then.
                ours = [(path, title if title is not None
                         else titles[entry["id"]].replace("\\\\", "\\"))
                        for path, title, entry in s.entries(desktop) if entry["id"] in titles]
                want = [(tuple(g.split("\\")) if g else (other,), t) for t, _, g in cases.values()]
                self.assertEqual(sorted(ours), sorted(want))
                if desktop in ("lxqt", "xfce"):  # the command its own launcher builds, word for word
                    commands = {title: entry["command"] for _, title, entry in s.entries(desktop)}
                    for title, location, _ in cases.values():
                        location = location.format(program=program)
                        self.assertEqual(commands[title], [location] if location.startswith("/bin")
                                         or location == program else ["xdg-open", location])

    def test_base_directories_follow_xdg_rules(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        data, config = os.path.join(s.root, "data"), os.path.join(s.root, "config")
        self.assertEqual(s.run("S", XDG_DATA_HOME=data, XDG_CONFIG_HOME=config).returncode, 0)
        self.assertTrue(os.path.exists(os.path.join(data, "applications", entry_name("S"))))
        self.assertTrue(os.path.exists(os.path.join(config, "menus/applications-merged",
                                                    place_name("G", "T"))))
        self.assertEqual(stat.S_IMODE(os.stat(data).st_mode), 0o700)
        for desktop in ("gnome", "cinnamon"):
            self.assertEqual(
                os.readlink(os.path.join(config, "menus/%s-applications-merged" % desktop)),
                "applications-merged")
        # Relative values are ignored.
        self.assertEqual(s.run("S", XDG_DATA_HOME="rel", XDG_CONFIG_HOME="rel").returncode, 0)
        self.assertTrue(os.path.exists(os.path.join(s.applications, entry_name("S"))))
        self.assertFalse(os.path.exists(os.path.join(s.elsewhere, "rel")))
        self.assertEqual([f for f in menu_names(s.applications) if f.startswith(".")], [])


if __name__ == "__main__":
    use_build(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
