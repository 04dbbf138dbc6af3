#!/usr/bin/python3
"""The menu's files are the only truth: entries found by the names pindrel gives them, whatever
changed behind it; each entry its owner's alone; another section's place refused; entries of
earlier versions taken over; and the lock that runs and removals share.

Usage: files_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import fcntl
import json
import os
import subprocess
import sys
import time
import unittest

from scratch import (LINKS, LOCK, Scratch, entry_name, flat_entry_name, ini_text, label_names,
                     menu_name, menu_names, place_name, use_build, wait_in)

S = {"titel": "T", "locatie": "/bin/true", "folder": "G"}
MERGE_LINKS = [".config/menus/cinnamon-applications-merged",
               ".config/menus/gnome-applications-merged"]


def write_ini(path, sections):
    with open(path, "wb") as f:
        f.write(ini_text(sections))


def lines(result):
    return result.stderr.decode().splitlines()


def kinds(s):
    """What lies under HOME, by kind: no file of pindrel's but these may be there."""
    found = set()
    for f in s.files(lock=True):
        base = os.path.basename(f)
        if f in MERGE_LINKS:
            found.add("merge link")
        elif f == os.path.join(".local/share/applications", LOCK):
            found.add("lock")
        elif f.startswith(".local/share/applications/pindrel-") and f.endswith(".desktop"):
            found.add("entry")
        elif f.startswith(".local/share/desktop-directories/pindrel-") and \
                f.endswith(".directory"):
            found.add("group file")
        elif f.startswith(".config/menus/applications-merged/pindrel-") and f.endswith(".menu"):
            found.add("menu file")
        else:
            found.add("other: " + base)
    return found


class Names(unittest.TestCase):
    def test_a_link_keeps_its_name_and_only_its_own_files_exist_after_each_command(self):
        s = Scratch(self, {"S": S})
        steps = [("S",), ("--check", "S"), ("--list",), ("--json", "S"), ("S",)]
        for args in steps:
            self.assertEqual(s.run(*args).returncode, 0, args)
            self.assertEqual(kinds(s) - {"merge link"}, {"lock", "entry", "group file",
                                                         "menu file"}, args)
        self.assertEqual(menu_names(s.applications), [entry_name("S")])
        # Retitled and moved to another group: the same entry, so that a desktop's pinned
        # favourite stays; its earlier menu file and group files go.
        write_ini(os.path.join(s.app, "pindrel.ini"),
                  {"S": {"titel": "New", "locatie": "/bin/true", "folder": "H\\I"}})
        checked = json.loads(s.run("--check", "--json", "S").stdout)
        self.assertEqual({menu_name(f["file"]): f["action"] for f in checked["files"]},
                         {label_names("S", 1)[0]: "replace", label_names("S", 2)[1]: "write",
                          place_name("H", "I", "New"): "write", entry_name("S"): "replace",
                          place_name("G", "T"): "remove"})
        self.assertEqual(s.run("S").returncode, 0)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("H", "I"), "New")])
        self.assertEqual(menu_names(s.applications), [entry_name("S")])
        self.assertEqual(menu_names(s.merged), [place_name("H", "I", "New")])
        write_ini(os.path.join(s.app, "pindrel.ini"), {"S": S})
        self.assertEqual(s.run("S").returncode, 0)
        self.assertEqual(sorted(menu_names(s.directories)), label_names("S", 1))
        self.assertEqual(s.run("--remove", "S").returncode, 0)
        self.assertEqual(kinds(s), {"lock", "merge link"})

    def test_what_changes_behind_a_run_is_seen_by_the_next(self):
        # The folders' times put back, as rsync -a and cp -a leave them: nothing trusts them.
        def put_back(s, change):
            times = {d: os.stat(d) for d in (s.applications, s.merged)}
            change(s)
            for d, st in times.items():
                os.utime(d, ns=(st.st_atime_ns, st.st_mtime_ns))

        def entry_removed(s):
            os.unlink(os.path.join(s.applications, entry_name("S")))

        def menu_removed(s):
            os.unlink(os.path.join(s.merged, place_name("G", "T")))

        def entry_records_another_section(s):
            path = os.path.join(s.applications, entry_name("S"))
            with open(path) as f:
                text = f.read()
            with open(path, "w") as f:
                f.write(text.replace("X-Pindrel-Section=S\n", "X-Pindrel-Section=Other\n"))

        for change, state in ((entry_removed, "not installed"), (menu_removed, "changed"),
                              (entry_records_another_section, "changed")):
            with self.subTest(change.__name__):
                s = Scratch(self, {"S": S})
                self.assertEqual(s.run("S").returncode, 0)
                made = s.contents()
                put_back(s, change)
                self.assertEqual(json.loads(s.run("--list", "--json").stdout)["sections"][0][
                    "state"], state)
                result = s.run("S")
                self.assertEqual((result.returncode, lines(result)), (0, []))
                self.assertEqual(s.contents(), made)
                put_back(s, change)
                # --list names each entry so that the command it prints removes it.
                write_ini(os.path.join(s.app, "pindrel.ini"), {})
                (orphan,) = json.loads(s.run("--list", "--json").stdout)["orphans"] or [None]
                if orphan is not None:
                    self.assertEqual(s.run(*orphan["remove"][1:]).returncode, 0)
                self.assertEqual(s.entries(), [])

    def test_another_programs_entry_edited_in_place_gives_the_next_link_its_icon(self):
        s = Scratch(self, {})
        program = s.target("tool")
        own = os.path.join(s.empty_data, "applications", "tool.desktop")
        os.makedirs(os.path.dirname(own))
        write_ini(os.path.join(s.app, "pindrel.ini"),
                  {n: {"titel": n, "locatie": program} for n in ("A", "B")})
        for section, icon in (("A", "first"), ("B", "second")):
            with open(own, "w") as f:  # in place, same size
                f.write("[Desktop Entry]\nType=Application\nName=Tool\nExec=%s\nIcon=%s\n" %
                        (program, icon))
            self.assertEqual(s.run(section).returncode, 0)
            self.assertEqual(s.icon(os.path.join(s.applications, entry_name(section))), icon)


class EarlierVersions(unittest.TestCase):
    def plant(self, s, record):
        """An entry as pindrel 0.1 named and wrote it, with the group file it shared."""
        for d in (s.applications, s.directories, s.merged):
            os.makedirs(d, exist_ok=True)
        with open(os.path.join(s.applications, "pindrel-G-T.desktop"), "w") as f:
            f.write("# Made by pindrel\n[Desktop Entry]\nType=Application\nName=T\n"
                    'Exec="/bin/false"\n' + record)
        with open(os.path.join(s.directories, "pindrel-G.directory"), "w") as f:
            f.write("# Made by pindrel\n[Desktop Entry]\nType=Directory\nName=G\nIcon=folder\n")
        with open(os.path.join(s.merged, "pindrel-G-T.menu"), "w") as f:
            f.write('<!-- Made by pindrel -->\n<!DOCTYPE Menu PUBLIC "-//freedesktop//DTD Menu '
                    '1.0//EN"\n "http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd">\n'
                    "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>pindrel-G</Name>\n"
                    "    <Directory>pindrel-G.directory</Directory>\n    <Include>\n      "
                    "<Filename>pindrel-G-T.desktop</Filename>\n    </Include>\n  </Menu>\n"
                    "</Menu>\n")

    def test_an_earlier_versions_entry_is_taken_over_once(self):
        for record in ("", "X-Pindrel-Section=s\nX-Pindrel-Folder=G\nX-Pindrel-Location=/bin/false\n"):
            with self.subTest(record=bool(record)):
                s = Scratch(self, {"S": S})
                self.plant(s, record)
                self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "T")])
                # The check names what the run then does, file for file.
                actions = lambda document: sorted((f["file"], f["action"])
                                                  for f in document["files"])
                checked = json.loads(s.run("--check", "--json", "S").stdout)
                made = json.loads(s.run("--json", "S").stdout)
                self.assertEqual(made["status"], 0)
                self.assertEqual(actions(checked), actions(made))
                self.assertIn((os.path.join(s.directories, "pindrel-G.directory"), "remove"),
                              actions(made))
                result = s.run("S")
                self.assertEqual((result.returncode, lines(result)), (0, []))
                self.assertEqual(menu_names(s.applications), [entry_name("S")])
                self.assertEqual(menu_names(s.directories), label_names("S", 1))
                self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "T")])
                self.assertFalse(json.loads(s.run("--json", "S").stdout)["changed"])

    def test_the_last_versions_link_moves_into_the_links_folder_keeping_its_id(self):
        for retitled in (False, True):
            with self.subTest(retitled=retitled):
                s = Scratch(self, {"S": S})
                self.assertEqual(s.run("S").returncode, 0)
                # As the last version left it: the same entry, directly in applications.
                os.rename(os.path.join(s.applications, entry_name("S")),
                          os.path.join(s.applications, flat_entry_name("S")))
                os.rmdir(os.path.join(s.applications, LINKS))
                self.assertEqual([(p, t, e["id"]) for p, t, e in s.entries()],
                                 [(("G",), "T", flat_entry_name("S"))])
                self.assertIn("[S] changed", s.run("--list").stdout.decode())
                if retitled:
                    write_ini(os.path.join(s.app, "pindrel.ini"), {"S": dict(S, titel="U")})
                checked = json.loads(s.run("--check", "--json", "S").stdout)
                made = json.loads(s.run("--json", "S").stdout)
                self.assertEqual(made["status"], 0)
                actions = {menu_name(f["file"]): f["action"] for f in made["files"]}
                self.assertEqual(actions, {menu_name(f["file"]): f["action"]
                                           for f in checked["files"]})
                self.assertEqual(actions[flat_entry_name("S")], "remove")
                self.assertEqual(actions[entry_name("S")], "write")
                self.assertEqual(menu_names(s.applications), [entry_name("S")])
                self.assertEqual(menu_names(s.directories), label_names("S", 1))
                self.assertEqual(menu_names(s.merged), [place_name("G", "U" if retitled else "T")])
                # The same desktop-file id, which a pinned favourite names.
                self.assertEqual([(p, t, e["id"]) for p, t, e in s.entries()],
                                 [(("G",), "U" if retitled else "T", flat_entry_name("S"))])
                self.assertFalse(json.loads(s.run("--json", "S").stdout)["changed"])

    def test_the_last_versions_link_is_listed_and_removed(self):
        s = Scratch(self, {"S": S, "Gone": dict(S, titel="Gone")})
        for section in ("S", "Gone"):
            self.assertEqual(s.run(section).returncode, 0)
            os.rename(os.path.join(s.applications, entry_name(section)),
                      os.path.join(s.applications, flat_entry_name(section)))
        write_ini(os.path.join(s.app, "pindrel.ini"), {"S": S})
        listed = s.run("--list").stdout.decode()
        self.assertIn("orphan [Gone]", listed)
        self.assertIn(flat_entry_name("Gone"), listed)
        for section in ("S", "Gone"):
            self.assertEqual(s.run("--remove", section).returncode, 0)
        self.assertEqual(kinds(s), {"lock", "merge link"})

    def test_an_earlier_versions_index_is_believed_in_nothing_and_goes(self):
        for kind in ("folder", "symlink"):
            with self.subTest(kind=kind):
                s = Scratch(self, {"S": S})
                victim = os.path.join(s.root, "outside", "victim")
                os.makedirs(os.path.dirname(victim))
                with open(victim, "w") as f:
                    f.write("# Made by pindrel\nkeep me\n")
                index = os.path.join(s.applications, ".pindrel")
                os.makedirs(s.applications)
                if kind == "symlink":
                    os.symlink(os.path.dirname(victim), index)
                else:
                    os.mkdir(index)
                    for name in ("links-00", "links-7f", "groups-00", "unrecorded"):
                        with open(os.path.join(index, name), "w") as f:
                            f.write("../../../outside/victim\t00\n")
                    for name in ("stamp", "icons"):
                        with open(os.path.join(index, name), "w") as f:
                            f.write("answer 1 2 /bin/true\tevil\n")
                for ini in ({"S": S}, {"S": dict(S, titel="Retitled")}):
                    write_ini(os.path.join(s.app, "pindrel.ini"), ini)
                    self.assertEqual(s.run("S").returncode, 0)
                self.assertEqual(s.run("--remove", "S").returncode, 0)
                with open(victim) as f:
                    self.assertEqual(f.read(), "# Made by pindrel\nkeep me\n")
                self.assertEqual(os.path.lexists(index), kind == "symlink")
                self.assertEqual(kinds(s), {"lock", "merge link"} |
                                 ({"other: .pindrel"} if kind == "symlink" else set()))

    def test_another_sections_entry_of_an_earlier_version_keeps_its_place(self):
        s = Scratch(self, {"S": S})
        self.plant(s, "X-Pindrel-Section=Other\nX-Pindrel-Folder=G\nX-Pindrel-Location=/bin/false\n")
        before = s.contents()
        result = s.run("S")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(len(lines(result)), 1, lines(result))
        self.assertIn("made for [Other]", lines(result)[0])
        self.assertEqual(s.contents(), before)


class Owners(unittest.TestCase):
    def setUp(self):
        self.s = Scratch(self, {"Shared": S})
        self.second = os.path.join(self.s.elsewhere, "second.ini")
        write_ini(self.second, {"Shared": dict(S, locatie="/bin/false"),
                                "Twin": dict(S, locatie="/bin/false")})
        self.assertEqual(self.s.run("Shared").returncode, 0)
        self.made = self.s.contents()

    def refused(self, *args, why):
        result = self.s.run(*args)
        self.assertEqual(result.returncode, 1, args)
        self.assertEqual(len(lines(result)), 1, lines(result))
        self.assertIn(why, lines(result)[0])
        self.assertEqual(self.s.contents(), self.made, args)
        return lines(result)[0]

    def test_another_owners_entry_is_neither_replaced_nor_removed(self):
        first = os.path.join(self.s.app, "pindrel.ini")
        for args in (("--file", self.second, "Shared"), ("--file", self.second, "--remove",
                                                         "Shared"),
                     ("--owner", "B", "--remove", "Shared"), ("--owner", "B", "Shared")):
            with self.subTest(args=args):
                line = self.refused(*args, why="that \"%s\" made" % first)
                self.assertIn("--owner \"%s\"" % first, line)
        # Its own owner, by name, may.
        self.assertEqual(self.s.run("--file", self.second, "--owner", first, "--remove",
                                    "Shared").returncode, 0)
        self.assertEqual(self.s.entries(), [])

    def test_another_sections_title_in_the_same_group_is_refused(self):
        self.refused("--file", self.second, "Twin", why="made for [Shared]")
        self.assertEqual(json.loads(self.s.run("--file", self.second, "--list", "--json").stdout)[
            "sections"][1]["state"], "not installed")

    def test_a_settings_file_that_moved_takes_its_entries_along(self):
        moved = os.path.join(self.s.elsewhere, "moved")
        os.mkdir(moved)
        os.rename(os.path.join(self.s.app, "pindrel.ini"), os.path.join(moved, "pindrel.ini"))
        result = self.s.run("--file", os.path.join(moved, "pindrel.ini"), "Shared")
        self.assertEqual((result.returncode, lines(result)), (0, []))
        with open(os.path.join(self.s.applications, entry_name("Shared"))) as f:
            self.assertIn("\nX-Pindrel-Owner=%s\n" % os.path.join(moved, "pindrel.ini"), f.read())


class ForeignThings(unittest.TestCase):
    def test_something_else_at_a_links_name_is_named_and_left_with_the_rest(self):
        for kind in ("symlink", "foreign", "directory"):
            with self.subTest(kind=kind):
                s = Scratch(self, {"S": S})
                self.assertEqual(s.run("S").returncode, 0)
                entry = os.path.join(s.applications, entry_name("S"))
                os.unlink(entry)
                if kind == "symlink":
                    os.symlink(os.path.join(s.root, "outside"), entry)
                elif kind == "foreign":
                    with open(entry, "w") as f:
                        f.write("[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n")
                else:
                    os.mkdir(entry)
                before = s.files()
                for args in (("--remove", "S"), ("S",)):
                    result = s.run(*args)
                    self.assertEqual(result.returncode, 1, args)
                    self.assertEqual(lines(result), ['pindrel: left alone: "%s" %s' % (
                        entry, {"symlink": "is a symbolic link",
                                "foreign": "was not written by pindrel",
                                "directory": "is not a plain file"}[kind])])
                    self.assertEqual(s.files(), before)


    def test_a_links_folder_that_is_no_folder_is_named_and_not_followed(self):
        for kind, why in (("symlink", "is a symbolic link"), ("file", "Not a directory")):
            with self.subTest(kind=kind):
                s = Scratch(self, {"S": S})
                outside = os.path.join(s.root, "outside")
                os.makedirs(outside)
                os.makedirs(s.applications)
                if kind == "symlink":
                    os.symlink(outside, os.path.join(s.applications, LINKS))
                else:
                    open(os.path.join(s.applications, LINKS), "w").close()
                for args in (("S",), ("--remove", "S")):
                    result = s.run(*args)
                    self.assertEqual(result.returncode, 1, args)
                    self.assertEqual(len(lines(result)), 1, lines(result))
                    self.assertIn(why, lines(result)[0])
                self.assertEqual(os.listdir(outside), [])


class Refused(unittest.TestCase):
    def test_a_record_holds_no_control_character_and_reads_back_exactly(self):
        odd = "a\tb\x1b[2J\x07\u009b\\x1b c"
        s = Scratch(self, {"S": S, "S" + odd: dict(S, titel="T2")})
        folder = os.path.join(s.root, "dir" + odd)
        os.mkdir(folder)
        settings = os.path.join(folder, "pindrel.ini")
        write_ini(settings, {"F": dict(S, titel="F")})
        for args in (("--owner", "o" + odd, "S"), ("S" + odd,), ("--file", settings, "F")):
            with self.subTest(args=args):
                result = s.run(*args)
                self.assertEqual((result.returncode, lines(result)), (0, []))
        for name in menu_names(s.applications):
            with open(os.path.join(s.applications, name), "rb") as f:
                text = f.read().decode()
            self.assertEqual([c for c in text if ord(c) < 0x20 and c != "\n" or
                              0x7f <= ord(c) <= 0x9f], [], name)
        empty = os.path.join(s.root, "empty.ini")
        write_ini(empty, {})
        owners = {o["section"]: o["owner"] for o in json.loads(
            s.run("--list", "--json", "--all-owners", "--file", empty).stdout)["orphans"]}
        self.assertEqual(owners, {"S": "o" + odd, "S" + odd: os.path.join(s.app, "pindrel.ini"),
                                  "F": settings})
        for args in (("--owner", "o" + odd, "--remove", "S"), ("--remove", "S" + odd),
                     ("--file", settings, "--remove", "F")):
            self.assertEqual(s.run(*args).returncode, 0, args)
        self.assertEqual(s.entries(), [])

    def test_a_record_of_text_not_in_the_locales_charset_is_refused(self):
        s = Scratch(self, {"S": S})
        result = s.run("--owner", b"a\xffb".decode("utf-8", "surrogateescape"), "S")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(lines(result), ['pindrel: refused: the owner "a\\xffb" is not valid text '
                                         "in the locale's charset"])
        self.assertEqual(s.files(lock=True), [])

    def test_an_empty_or_unusable_place_writes_nowhere(self):
        s = Scratch(self, {"S": S})
        local, etc = os.path.join(s.root, "local"), os.path.join(s.root, "etc-xdg")
        for d in (local, etc):
            os.mkdir(d)
        a_file = os.path.join(s.root, "a-file")
        with open(a_file, "w") as f:
            f.write("x")

        def run(*args):
            return subprocess.run(
                ["bwrap", "--dev-bind", "/", "/", "--bind", local, "/usr/local/share",
                 "--bind", etc, "/etc/xdg", s.exe, *args], cwd=s.elsewhere,
                capture_output=True, timeout=60, env=s.env())
        for args, status in (
                (("--system", "--destdir", "", "S"), 2), (("--data-dir", "", "S"), 2),
                (("--config-dir", "", "S"), 2), (("--data-dir", local, "--config-dir", a_file,
                                                  "S"), 1),
                (("--data-dir", a_file, "S"), 1)):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                said = [l for l in lines(result) if l.startswith("pindrel: ")]  # and the usage
                self.assertEqual(len(said), 1, lines(result))
                self.assertEqual((os.listdir(local), os.listdir(etc)), ([], []))
                self.assertEqual(s.files(lock=True), [])


class Lock(unittest.TestCase):
    def test_a_held_lock_is_waited_for_with_a_word_and_given_up(self):
        s = Scratch(self, {"S": S, "Q": dict(S, titel="Q")})
        self.assertEqual(s.run("S").returncode, 0)
        with open(os.path.join(s.applications, LOCK), "r+") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            # Looking takes no lock.
            for args in (("--check", "S"), ("--list",)):
                started = time.monotonic()
                self.assertEqual(s.run(*args).returncode, 0)
                self.assertLess(time.monotonic() - started, 1)
            before = s.contents()
            started = time.monotonic()
            result = s.run("Q")
            self.assertGreaterEqual(time.monotonic() - started, 9)
            said = lines(result)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(len(said), 2, said)
            self.assertRegex(said[0], r'^pindrel: waiting for process %d \("python3"\), which '
                             r'holds the menu\'s lock ".*/\.pindrel\.lock"$' % os.getpid())
            self.assertRegex(said[1], r"^pindrel: gave up waiting for process %d .* for 10 "
                             r"seconds; run again once it has ended, or end it$" % os.getpid())
            self.assertEqual(s.contents(), before)
            # Let go while one waits: it goes on.
            waiting = s.start("--remove", "S")
            wait_in(waiting.pid, "nanosleep", "clock_nanosleep")  # between two tries
        out, err = waiting.communicate(timeout=60)
        self.assertEqual((waiting.returncode, err), (0, b""))
        self.assertEqual(s.entries(), [])


if __name__ == "__main__":
    use_build(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
