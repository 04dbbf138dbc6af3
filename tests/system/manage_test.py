#!/usr/bin/python3
"""Managing what pindrel made, through the real pindrel and the desktops' own menu code: --list
(and --json), --remove, --check and --system.

Usage: manage_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import json
import os
import re
import subprocess
import sys
import threading
import time
import unittest

from scratch import (Scratch, entry_name, ini_text, label_names, menu_name, menu_names,
                     place_name, temporary_name, traced, use_build, validate, wait_in)

TWO = {"Editor": {"titel": "Editor", "locatie": "/bin/true", "folder": "Tools\\Text"},
       "Viewer": {"titel": "Viewer", "locatie": "/bin/false", "folder": "Tools"}}
# What a run leaves in HOME that no removal takes back: the merge links some desktops need.
MERGE_LINKS = [".config/menus/cinnamon-applications-merged",
               ".config/menus/gnome-applications-merged"]


def write_ini(s, sections):
    with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
        f.write(ini_text(sections))


def listed(s, *args, **env):
    result = s.run("--list", "--json", *args, **env)
    assert result.returncode == 0, result.stderr
    return json.loads(result.stdout)


class RemoveAndList(unittest.TestCase):
    def test_install_change_and_remove_leave_home_as_it_was(self):
        s = Scratch(self, TWO)
        states = lambda: {e["section"]: e["state"] for e in listed(s)["sections"]}
        self.assertEqual(states(), {"Editor": "not installed", "Viewer": "not installed"})
        for section in TWO:
            self.assertEqual(s.run(section).returncode, 0)
        self.assertEqual(states(), {"Editor": "installed", "Viewer": "installed"})
        validate(self, [os.path.join(s.applications, n) for n in menu_names(s.applications)])

        changed = dict(TWO, Editor=dict(TWO["Editor"], titel="Text Editor"))
        write_ini(s, changed)
        self.assertEqual(states(), {"Editor": "changed", "Viewer": "installed"})
        # A run of the changed section replaces its earlier link: one entry each.
        self.assertEqual(s.run("Editor").returncode, 0)
        self.assertEqual(states(), {"Editor": "installed", "Viewer": "installed"})
        self.assertEqual(sorted((p, t) for p, t, _ in s.entries()),
                         [(("Tools",), "Viewer"), (("Tools", "Text"), "Text Editor")])

        # Tools is still Viewer's after Editor goes; Tools\Text is no one's.
        result = s.run("--remove", "Editor")
        self.assertEqual((result.returncode, result.stderr), (0, b""), result.stderr)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Tools",), "Viewer")])
        self.assertEqual(sorted(menu_names(s.directories)), label_names("Viewer", 1))
        self.assertEqual(s.run("--remove", "Viewer").returncode, 0)
        self.assertEqual(s.entries(), [])
        self.assertEqual([f for f in s.files() if f not in MERGE_LINKS], [])

        # Already gone: nothing changes, and that is no failure.
        before = s.contents()
        result = s.run("--remove", "Viewer")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertRegex(result.stdout.decode(), r'^nothing to remove: .*"Viewer"')
        self.assertEqual(s.contents(), before)

    def test_an_entry_whose_section_is_gone_is_an_orphan_with_its_removal(self):
        s = Scratch(self, TWO)
        s.run("Editor")
        s.run("Viewer")
        write_ini(s, {"Viewer": TWO["Viewer"]})
        document = listed(s)
        self.assertEqual([o["section"] for o in document["orphans"]], ["Editor"])
        orphan = document["orphans"][0]
        self.assertEqual((orphan["title"], orphan["group"], orphan["location"]),
                         ("Editor", "Tools\\Text", "/bin/true"))
        self.assertEqual(orphan["remove"], ["pindrel", "--remove", "--", "Editor"])
        text = s.run("--list").stdout.decode()
        self.assertIn("orphan [Editor]: ", text)
        self.assertIn("remove it with: pindrel --remove -- Editor", text)
        result = s.run(*orphan["remove"][1:])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Tools",), "Viewer")])
        self.assertEqual(listed(s)["orphans"], [])
        # Another settings file owns none of them: Viewer is no orphan of its, unless every
        # owner's are asked for; then its removal command names the file.
        other = os.path.join(s.elsewhere, "other settings.ini")
        with open(other, "wb") as f:
            f.write(ini_text({"Elsewhere": TWO["Editor"]}))
        self.assertEqual(listed(s, "--file", other)["orphans"], [])
        (orphan,) = listed(s, "--file", other, "--all-owners")["orphans"]
        self.assertEqual(orphan["owner"], os.path.join(s.app, "pindrel.ini"))
        # Only its owner removes it: the command is that owner's.
        self.assertEqual(orphan["remove"], ["pindrel", "--remove", "--", "Viewer"])
        self.assertIn("remove it with: pindrel --remove -- Viewer",
                      s.run("--file", other, "--list", "--all-owners").stdout.decode())
        s.run("--file", other, "Elsewhere").check_returncode()
        write_ini(s, {})
        (orphan,) = [o for o in listed(s, "--all-owners")["orphans"] if o["section"] == "Elsewhere"]
        self.assertEqual(orphan["remove"], ["pindrel", "--owner", other, "--remove", "--",
                                            "Elsewhere"])
        self.assertEqual(s.run(*orphan["remove"][1:]).returncode, 0)

    def test_a_settings_file_that_cannot_be_read_is_said_so(self):
        s = Scratch(self, TWO)
        for path, why in ((os.path.join(s.root, "absent.ini"), "there is no such file"),
                          (s.root, "it is not a plain file")):
            result = s.run("--file", path, "--list")
            self.assertEqual((result.returncode, result.stdout), (2, b""))
            self.assertEqual(result.stderr.decode(),
                             "pindrel: cannot list the sections of %s: %s\n" % (path, why))

    def test_removal_order_never_shows_a_broken_entry(self):
        # Hidden first, then its menu, then the entry, then its group: at each step every desktop
        # shows the link in its group or not at all.
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        s.run("S")
        trace = os.path.join(s.root, "trace")
        subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=renameat,renameat2,unlinkat",
                        s.exe, "--remove", "S"], cwd=s.elsewhere,
                       env=s.env(ASAN_OPTIONS="detect_leaks=0"), check=True, timeout=60,
                       capture_output=True)
        # A name is put in place by a rename onto it, and taken away by an unlink or by a rename
        # of it to a temporary name (which is then unlinked).
        ours = r'"([^"]*\.(?:desktop|menu|directory))"'
        calls = []
        with open(trace) as f:
            for line in f:
                onto = re.search(r'renameat2?\(\d+, "[^"]*", \d+, ' + ours, line)
                away = re.search(r'renameat2?\(\d+, ' + ours + r', \d+, "[^"]*\.tmp"', line)
                unlinked = re.search(r'unlinkat\(\d+, ' + ours, line)
                if onto:
                    calls.append(("rename", onto.group(1)))
                elif away or unlinked:
                    calls.append(("unlink", (away or unlinked).group(1)))
        self.assertEqual([(c, os.path.splitext(n)[1]) for c, n in calls],
                         [("rename", ".desktop"), ("unlink", ".menu"), ("unlink", ".desktop"),
                          ("unlink", ".directory")])

    def test_files_pindrel_did_not_make_are_left_alone(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        s.run("S")
        entry = os.path.join(s.applications, menu_names(s.applications)[0])
        directory = os.path.join(s.directories, label_names("S", 1)[0])
        with open(entry, "rb") as f:
            mine = f.read()
        os.unlink(directory)
        elsewhere = os.path.join(s.elsewhere, "mine.directory")
        with open(elsewhere, "w") as f:
            f.write("[Desktop Entry]\nType=Directory\nName=Mine\n")
        os.symlink(elsewhere, directory)
        result = s.run("--remove", "S")
        self.assertEqual(result.returncode, 1)
        self.assertIn("left alone", result.stderr.decode())
        self.assertTrue(os.path.islink(directory))
        with open(elsewhere) as f:
            self.assertIn("Name=Mine", f.read())
        # An entry of the same name that someone else wrote is not pindrel's to remove.
        s2 = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true"}})
        s2.run("S")
        entry = os.path.join(s2.applications, menu_names(s2.applications)[0])
        with open(entry, "rb") as f:
            text = f.read()
        with open(entry, "wb") as f:
            f.write(re.sub(rb"(?m)^# Made by pindrel.*\n", b"", text) + b"X-Mine=1\n")
        with open(entry, "rb") as f:
            theirs = f.read()
        self.assertNotEqual(theirs, mine)
        s2.run("--remove", "S")
        with open(entry, "rb") as f:
            self.assertEqual(f.read(), theirs)

    def test_removal_takes_only_names_the_toolkit_makes_from_a_menu_file(self):
        # A marked menu file that names a directory entry by a path, up and out of the menu
        # directories or through a symbolic link to a folder: nothing there is removed.
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("S").returncode, 0)
        with open(os.path.join(s.directories, label_names("S", 1)[0])) as f:
            marked = f.read()
        outside = os.path.join(s.root, "victim")
        os.mkdir(outside)
        with open(os.path.join(outside, "pindrel-V.directory"), "w") as f:
            f.write(marked)
        os.symlink(outside, os.path.join(s.directories, "pindrel-link"))
        (menu,) = [os.path.join(s.merged, n) for n in menu_names(s.merged)]
        with open(menu) as f:
            text = f.read()
        hostile = ("<Directory>%s/pindrel-V.directory</Directory>" %
                   os.path.relpath(outside, s.directories) +
                   "<Directory>pindrel-link/pindrel-V.directory</Directory>")
        with open(menu, "w") as f:
            f.write(text.replace("<Directory>", hostile + "<Directory>", 1))
        result = s.run("--remove", "S")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(menu_names(outside), ["pindrel-V.directory"])
        self.assertEqual(s.entries(), [])

    def test_a_file_put_in_place_while_it_is_removed_stays(self):
        # Between the look at an entry and its removal another program puts its own file there:
        # that file stays, and the removal says so.
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("S").returncode, 0)
        (entry,) = [os.path.join(s.applications, n) for n in menu_names(s.applications)]
        (menu,) = [os.path.join(s.merged, n) for n in menu_names(s.merged)]
        theirs = b"[Desktop Entry]\nType=Application\nName=Theirs\nExec=true\n"

        def replace():  # once the menu file is gone, the entry is looked at next
            while os.path.exists(menu):
                time.sleep(0.005)
            with open(entry + ".theirs", "wb") as f:
                f.write(theirs)
            os.rename(entry + ".theirs", entry)
        writer = threading.Thread(target=replace)
        writer.start()
        result = subprocess.run(
            ["strace", "-f", "-o", "/dev/null", "-e", "trace=unlinkat,renameat2",
             "-e", "inject=unlinkat,renameat2:delay_enter=700000", s.exe, "--remove", "S"],
            cwd=s.elsewhere, env=s.env(ASAN_OPTIONS="detect_leaks=0"), capture_output=True,
            timeout=60)
        writer.join()
        with open(entry, "rb") as f:
            self.assertEqual(f.read(), theirs)
        self.assertEqual(result.returncode, 1)
        self.assertIn("left alone: ", result.stderr.decode())

    def test_a_removal_killed_after_hiding_is_finished_by_the_next(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("S").returncode, 0)
        (entry,) = [os.path.join(s.applications, n) for n in menu_names(s.applications)]
        with open(entry, "a") as f:  # hidden, as a removal hides it first
            f.write("NoDisplay=true\n")
        gone = subprocess.Popen(["true"])
        gone.wait()  # a process that no longer runs
        left = os.path.join(os.path.dirname(entry), temporary_name(os.path.basename(entry)))
        with open(left, "w") as f:
            f.write("# Made by pindrel\n")
        result = s.run("--remove", "S")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(menu_names(s.applications), [])
        self.assertEqual(s.entries(), [])

    def test_a_removal_during_a_run_of_the_same_group_leaves_the_run_whole(self):
        s = Scratch(self, {"A": {"titel": "A", "locatie": "/bin/true", "folder": "G"},
                           "B": {"titel": "B", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("A").returncode, 0)
        # The run of B puts each of its files in place a second late; A goes meanwhile.
        run = subprocess.Popen(
            ["strace", "-f", "-o", "/dev/null", "-e", "trace=renameat2",
             "-e", "inject=renameat2:delay_enter=1000000", s.exe, "B"],
            cwd=s.elsewhere, env=s.env(ASAN_OPTIONS="detect_leaks=0"),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        wait_in(traced(run), "renameat2", held=0.3)  # held back: the removal comes meanwhile
        removal = s.run("--remove", "A")
        run.communicate(timeout=60)
        self.assertEqual((run.returncode, removal.returncode), (0, 0), removal.stderr)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "B")])
        self.assertEqual(menu_names(s.directories), label_names("B", 1))

    def test_a_record_of_two_hundred_thousand_nested_groups_is_removed_at_once(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("S").returncode, 0)
        (entry,) = [os.path.join(s.applications, n) for n in menu_names(s.applications)]
        with open(entry) as f:
            text = f.read()
        with open(entry, "w") as f:
            nested = "X-Pindrel-Folder=" + "\\\\".join(["g"] * 200000)  # escaped: g\\g\\...
            f.write(re.sub(r"(?m)^X-Pindrel-Folder=.*$", lambda _: nested, text))
        result = s.run("--remove", "S")  # times out where the cost grows with the square
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(menu_names(s.applications), [])

    def test_a_long_listing_gives_each_section_its_own_state_in_order(self):
        # Enough sections that they are looked at on several cores at once, in every state, with
        # orphans among them: each line must still be its own section's.
        count = 300
        sections = {"S%03d" % i: {"titel": "T%d" % i, "locatie": "/bin/true",
                                  "folder": "G%d" % (i % 7)} for i in range(count)}
        s = Scratch(self, sections)
        for i in range(count):
            if i % 5:
                self.assertEqual(s.run("S%03d" % i).returncode, 0)
        kept = {name: dict(values, titel=values["titel"] + (" new" if i % 3 == 0 else ""))
                for i, (name, values) in enumerate(sections.items()) if i % 11}
        write_ini(s, kept)
        expected = [(name, "not installed" if i % 5 == 0 else
                     "changed" if i % 3 == 0 else "installed")
                    for i, name in enumerate(sections) if i % 11]
        document = listed(s)
        self.assertEqual([(e["section"], e["state"], e["title"]) for e in document["sections"]],
                         [(name, state, kept[name]["titel"]) for name, state in expected])
        self.assertEqual(sorted(e["section"] for e in document["orphans"]),
                         ["S%03d" % i for i in range(count) if i % 11 == 0 and i % 5])

    def test_sections_named_like_options_still_run_and_remove(self):
        s = Scratch(self, {"--list": {"titel": "L", "locatie": "/bin/true"},
                           "-x": {"titel": "X", "locatie": "/bin/true"}})
        self.assertEqual(s.run("--list").returncode, 0)
        self.assertEqual(s.run("-x").returncode, 0)
        self.assertEqual(sorted(t for _, t, _ in s.entries()), ["L", "X"])
        self.assertEqual(s.run("--remove", "--", "-x").returncode, 0)
        self.assertEqual(s.run("--remove", "--list").returncode, 0)
        self.assertEqual(s.entries(), [])


def raw_controls(data):
    """The control characters in output bytes that a terminal would act on (line ends aside)."""
    text = data.decode("utf-8", "surrogateescape")
    return [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F]


class OneReader(unittest.TestCase):
    ESC = "Esc \x1b]0;pwned\x07"  # sets a terminal's title

    def test_every_line_says_control_characters_escaped_one_line_an_item(self):
        s = Scratch(self, {self.ESC: {"titel": "T", "locatie": "/bin/true", "folder": "G"},
                           "Odd": {"titel": "A\x1b[2J\u009bB", "locatie": "/bin/true\x9b",
                                   "folder": "F\x07"}})
        self.assertEqual(s.run(self.ESC).returncode, 0)
        outputs = [s.run("--list"), s.run("--check", "Odd"), s.run("--check", self.ESC),
                   s.run("--bad\x1b[2J")]
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:  # the entry's section is gone
            f.write(ini_text({"Other": {"titel": "O", "locatie": "/bin/true"}}))
        orphans = s.run("--list")
        for result in outputs + [orphans]:
            self.assertEqual(raw_controls(result.stdout + result.stderr), [], result)
        self.assertEqual(outputs[0].stdout.decode().splitlines()[0],
                         '[Esc \\x1b]0;pwned\\x07] installed: title "T", group "G", location '
                         '"/bin/true"')
        self.assertIn('title "A\\x1b[2J\\u009bB"', outputs[0].stdout.decode())
        self.assertEqual(len(outputs[0].stdout.splitlines()), 2)  # one line a section
        self.assertIn("titel = A\\x1b[2J\\u009bB", outputs[1].stdout.decode())
        self.assertIn('unknown option "--bad\\x1b[2J"', outputs[3].stderr.decode())
        lines = orphans.stdout.decode().splitlines()
        self.assertEqual(len(lines), 2)
        self.assertTrue(lines[1].startswith("orphan [Esc \\x1b]0;pwned\\x07]: "), lines[1])

    def test_a_utf16_file_lists_its_sections_as_lookups_read_them(self):
        text = "[Emoji \U0001F600]\ntitel=Smile\nlocatie=/bin/true\nfolder=G\n"
        s = Scratch(self, b"\xff\xfe" + text.encode("utf-16-le"))
        self.assertEqual(s.run("Emoji \U0001F600").returncode, 0)
        self.assertEqual([(e["section"], e["state"]) for e in listed(s)["sections"]],
                         [("Emoji \U0001F600", "installed")])
        self.assertEqual(s.run("--sections").stdout.decode(), "Emoji \U0001F600\n")
        self.assertEqual(listed(s)["orphans"], [])

    def test_listing_reads_the_settings_file_once(self):
        sections = {"S%d" % i: {"titel": "T%d" % i, "locatie": "/bin/true", "folder": "G"}
                    for i in range(40)}
        s = Scratch(self, sections)
        for i in range(3):
            self.assertEqual(s.run("S%d" % i).returncode, 0)
        settings = os.path.join(s.app, "pindrel.ini")
        for args in (["--list"], ["--list", "--json"], ["--remove", "S1"], ["--sections"]):
            trace = os.path.join(s.root, "trace")
            result = subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=open,openat",
                                     s.exe, *args], cwd=s.elsewhere, capture_output=True,
                                    env=s.env(ASAN_OPTIONS="detect_leaks=0"), timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(trace) as f:
                opened = [line for line in f if '"%s"' % settings in line]
            self.assertEqual(len(opened), 1, args)

    def test_listing_reads_the_menu_once_however_many_sections(self):
        def listings(count):
            s = Scratch(self, {"S%d" % i: {"titel": "T%d" % i, "locatie": "/bin/true",
                                           "folder": "G"} for i in range(count)})
            for i in range(count):
                self.assertEqual(s.run("S%d" % i).returncode, 0)
            trace = os.path.join(s.root, "trace")
            result = subprocess.run(["strace", "-f", "-o", trace, "-e", "trace=getdents64",
                                     s.exe, "--list"], cwd=s.elsewhere, capture_output=True,
                                    env=s.env(ASAN_OPTIONS="detect_leaks=0"), timeout=60)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(trace) as f:
                return sum("getdents64(" in line for line in f)
        # Each folder is listed once, whatever the number of sections and entries.
        self.assertEqual(listings(12), listings(3))


class Check(unittest.TestCase):
    def test_a_check_reads_the_settings_as_often_however_many_keys_are_missing(self):
        # Each missing key gets its hint ("locatei" is not read...), all from one reading.
        whole = {"titel": "T", "locatie": "/bin/true", "folder": "G", "icoon": "x",
                 "omschrijving": "D", "trefwoorden": "K", "argumenten": "-a", "werkmap": "/"}
        s = Scratch(self, {"One": whole,  # only "terminal" missing
                           "Many": {"titel": "T", "locatei": "/bin/true", "icon": "x"}})
        settings = os.path.join(s.app, "pindrel.ini")

        def reads(section):
            trace = os.path.join(s.root, "trace")
            result = subprocess.run(["strace", "-f", "-y", "-o", trace, "-e",
                                     "trace=read,pread64,readv,preadv", s.exe, "--check",
                                     section], cwd=s.elsewhere, capture_output=True,
                                    env=s.env(ASAN_OPTIONS="detect_leaks=0"), timeout=60)
            with open(trace) as f:
                return result, sum("<%s>" % settings in line for line in f)
        many, many_reads = reads("Many")
        self.assertIn(b'"locatei" is not read, the key is "locatie"', many.stderr)
        self.assertIn(b'"icon", which pindrel does not read; did you mean "icoon"?',
                      many.stderr)
        self.assertEqual(many_reads, reads("One")[1])

    def test_check_tells_what_a_run_would_do_and_writes_nothing(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"},
                           "Half": {"titel": "T"}})
        result = s.run("--check", "S")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(s.files(), [])
        out = result.stdout.decode().splitlines()
        self.assertEqual(out[:4], ["settings: %s [S]" % os.path.join(s.app, "pindrel.ini"),
                                   "titel = T", "locatie = /bin/true", "folder = G"])
        self.assertIn("would run: '/bin/true'", out)
        self.assertTrue(any(re.match(r"would write: .*/applications/pindrel-/s\.desktop$", l)
                            for l in out), out)
        # Installed: nothing would change; then changed: the old entry would go.
        s.run("S")
        before = s.contents()
        out = s.run("--check", "S").stdout.decode()
        self.assertNotIn("would write", out)
        self.assertIn("unchanged: ", out)
        write_ini(s, {"S": {"titel": "T2", "locatie": "/bin/true", "folder": "G"},
                      "Half": {"titel": "T"}})
        out = s.run("--check", "S").stdout.decode()
        self.assertRegex(out, r"would remove: .*/pindrel-G-T\.menu\n")
        self.assertEqual(s.contents(), before)
        # A run that would fail fails the same way, with the same lines, and writes nothing.
        result = s.run("--check", "Half")
        self.assertEqual(result.returncode, s.run("--no-box", "Half").returncode)
        self.assertEqual(result.returncode, 2)
        self.assertIn("has no location; no link made", result.stderr.decode())
        self.assertEqual(s.contents(), before)


class OneState(unittest.TestCase):
    def test_a_section_run_in_other_letters_is_recorded_as_its_header_stands(self):
        s = Scratch(self, {"Editor": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("EDITOR").returncode, 0)
        for written in ("Editor", "editor", "EDITOR"):
            out = s.run("--check", written).stdout.decode()
            self.assertIn("unchanged: ", out, written)
            self.assertNotRegex(out, "would (write|replace|remove)", written)
        self.assertEqual({e["section"]: e["state"] for e in listed(s)["sections"]},
                         {"Editor": "installed"})
        self.assertEqual(listed(s)["orphans"], [])
        (entry,) = [n for n in menu_names(s.applications) if n.endswith(".desktop")]
        with open(os.path.join(s.applications, entry)) as f:
            self.assertIn("X-Pindrel-Section=Editor\n", f.read())

    def test_a_run_the_listing_and_the_check_agree_on_a_section_with_its_own_icon(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "icoon": "my-icon"},
                           "P": {"titel": "P", "locatie": "/bin/true"}})
        for section in ("S", "P"):
            self.assertEqual(s.run(section).returncode, 0)
        for _ in range(2):
            self.assertEqual({e["section"]: e["state"] for e in listed(s)["sections"]},
                             {"S": "installed", "P": "installed"})
            out = s.run("--check", "S").stdout.decode()
            self.assertIn("unchanged: ", out)
            self.assertNotRegex(out, "would (write|replace|remove)")


class Owners(unittest.TestCase):
    def test_orphans_and_cleanup_stay_within_their_owner(self):
        # A package's entry, made from its own settings; a fleet job's, from settings of its own
        # and under a name of its own. Each one's cleanup sees only its own orphans.
        s = Scratch(self, {})
        package = os.path.join(s.elsewhere, "package.ini")
        fleet = os.path.join(s.elsewhere, "fleet.ini")
        for path, sections in ((package, {"Pkg": {"titel": "P", "locatie": "/bin/true"}}),
                               (fleet, {"F1": {"titel": "F1", "locatie": "/bin/true"},
                                        "F2": {"titel": "F2", "locatie": "/bin/true"}})):
            with open(path, "wb") as f:
                f.write(ini_text(sections))
        self.assertEqual(s.run("--file", "package.ini", "Pkg").returncode, 0)  # relative
        as_fleet = ("--file", fleet, "--owner", "fleet")
        for section in ("F1", "F2"):
            self.assertEqual(s.run(*as_fleet, section).returncode, 0)
        records = {}
        for name in menu_names(s.applications):
            with open(os.path.join(s.applications, name)) as f:
                text = f.read()
            records[re.search("X-Pindrel-Section=(.*)", text)[1]] = re.search(
                "X-Pindrel-Owner=(.*)", text)[1]
        self.assertEqual(records, {"Pkg": package, "F1": "fleet", "F2": "fleet"})

        with open(fleet, "wb") as f:
            f.write(ini_text({"F1": {"titel": "F1", "locatie": "/bin/true"}}))
        document = listed(s, *as_fleet)
        self.assertEqual(document["owner"], "fleet")
        self.assertEqual([(o["section"], o["owner"]) for o in document["orphans"]],
                         [("F2", "fleet")])
        self.assertEqual([e["state"] for e in document["sections"]], ["installed"])
        self.assertEqual(listed(s, "--file", package)["orphans"], [])
        self.assertEqual(sorted(o["section"] for o in listed(s, *as_fleet, "--all-owners")[
            "orphans"]), ["F2", "Pkg"])


class Json(unittest.TestCase):
    """--json: one object a tool can read, for a run, a check and a removal."""

    def result(self, s, *args):
        run = s.run("--json", *args, DISPLAY=":0")  # a tool waits for no box, display or not
        self.assertEqual(run.stdout.count(b"\n{"), 0, "one object")
        return run.returncode, json.loads(run.stdout)

    def actions(self, document):
        return {menu_name(f["file"]): f["action"] for f in document["files"]}

    def test_a_run_a_check_and_a_removal_say_what_they_change(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        status, made = self.result(s, "S")
        self.assertEqual((status, made["status"], made["changed"]), (0, 0, True))
        self.assertEqual(self.actions(made), {"pindrel--s--1.directory": "write",
                                              "pindrel-G-T.menu": "write",
                                              entry_name("S"): "write"})
        for f in made["files"]:  # what a tool shows as the diff is what is on disk
            self.assertIsNone(f["before"])
            with open(f["file"]) as written:
                self.assertEqual(written.read(), f["after"])
        self.assertEqual(made["values"], {"titel": "T", "locatie": "/bin/true", "folder": "G",
                                          "icoon": None})
        self.assertFalse(self.result(s, "S")[1]["changed"])

        # A check of a changed title predicts the change, names it, and writes nothing.
        write_ini(s, {"S": {"titel": "T2", "locatie": "/bin/true", "folder": "G"}})
        before = s.contents()
        _, checked = self.result(s, "--check", "S")
        self.assertTrue(checked["changed"])
        # The entry keeps its name; the menu file of its earlier place goes, with its text.
        self.assertEqual(self.actions(checked), {"pindrel--s--1.directory": "unchanged",
                                                 "pindrel-G-T2.menu": "write",
                                                 entry_name("S"): "replace",
                                                 "pindrel-G-T.menu": "remove"})
        (old_menu,) = [f for f in checked["files"] if f["file"].endswith("G-T.menu")]
        with open(old_menu["file"]) as f:
            self.assertEqual(old_menu["before"], f.read())
        (entry,) = [f for f in checked["files"] if f["file"].endswith(".desktop")]
        self.assertIn("Name=T2\n", entry["after"])
        self.assertEqual(checked["starts"], {"run": "'/bin/true'"})
        self.assertEqual(s.contents(), before)

        # A check of the removal names the files it takes, with their texts, and removes none.
        before = s.contents()
        status, checked = self.result(s, "--check", "--remove", "S")
        self.assertEqual((status, checked["action"], checked["changed"]), (0, "check-remove", True))
        self.assertEqual(s.contents(), before)
        # A removal gives each file's text before it went; a second one changes nothing.
        status, removed = self.result(s, "--remove", "S")
        self.assertEqual(sorted((f["file"], f["action"], f["before"]) for f in checked["files"]),
                         sorted((f["file"], f["action"], f["before"]) for f in removed["files"]))
        self.assertEqual((status, removed["changed"]), (0, True))
        self.assertEqual(self.actions(removed), {"pindrel--s--1.directory": "remove",
                                                 "pindrel-G-T.menu": "remove",
                                                 entry_name("S"): "remove"})
        (entry,) = [f for f in removed["files"] if f["file"].endswith(".desktop")]
        self.assertIn("Name=T\n", entry["before"])  # as it was, not as hidden on the way
        self.assertNotIn("NoDisplay", entry["before"])
        self.assertEqual(self.result(s, "--remove", "S"), (0, dict(removed, changed=False,
                                                                     files=[])))

    def test_a_failure_is_a_result_too(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "../x"}})
        status, document = self.result(s, "S")
        self.assertEqual((status, document["status"], document["changed"]), (1, 1, False))


class StandardInput(unittest.TestCase):
    def test_settings_from_standard_input(self):
        s = Scratch(self, {"S": {"titel": "Beside", "locatie": "/bin/false"}})  # not read
        text = ini_text({"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        self.assertEqual(s.run("--file", "-", "S", input=text).returncode, 0)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "T")])
        checked = json.loads(s.run("--json", "--check", "--file", "-", "S", input=text).stdout)
        self.assertEqual((checked["settings"], checked["changed"]), ("-", False))
        self.assertEqual([e["state"] for e in listed(s, "--file", "-", input=text)["sections"]],
                         ["installed"])

        # Closed, it reads as empty: never as a file that the program opened in its place.
        document = listed(s, "--file", "-", preexec_fn=lambda: os.close(0))
        self.assertEqual(document["sections"], [])
        (orphan,) = document["orphans"]
        # No input again: the owner, standard input, is named.
        self.assertEqual(orphan["remove"], ["pindrel", "--owner", "-", "--remove", "--", "S"])
        self.assertEqual(s.run(*orphan["remove"][1:], input=b"").returncode, 0)
        self.assertEqual(s.entries(), [])


    def test_settings_from_a_non_blocking_pipe_are_waited_for(self):
        s = Scratch(self, {})
        read, write = os.pipe()
        os.set_blocking(read, False)  # as a caller's event loop may leave it
        run = subprocess.Popen([s.exe, "--file", "-", "S"], cwd=s.elsewhere, env=s.env(),
                               stdin=read, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(read)
        wait_in(run.pid, "poll")  # it found the pipe empty, and waits for it
        os.write(write, ini_text({"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}}))
        os.close(write)
        out, err = run.communicate(timeout=60)
        self.assertEqual((run.returncode, err), (0, b""))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "T")])


class AllUsers(unittest.TestCase):
    def test_system_entries_show_for_every_user_and_a_users_own_wins(self):
        s = Scratch(self, {"S": {"titel": "For Everyone", "locatie": "/bin/true",
                                 "folder": "Shared"}})
        data = os.path.join(s.root, "sys-data")
        config = os.path.join(s.root, "sys-config")
        os.makedirs(os.path.join(config, "menus"))
        os.symlink("/etc/xdg/menus/gnome-applications.menu",
                   os.path.join(config, "menus", "gnome-applications.menu"))
        s.extra_env = {"XDG_DATA_DIRS": data + ":" + s.empty_data,
                       "XDG_CONFIG_DIRS": config + ":" + s.system_config}
        system = ("--data-dir", data, "--config-dir", config)
        result = s.run(*system, "S")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual([f for f in s.files() if f not in MERGE_LINKS], [])  # not the user's
        self.assertTrue(menu_names(os.path.join(data, "applications")))
        self.assertTrue(menu_names(os.path.join(config, "menus", "applications-merged")))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Shared",), "For Everyone")])
        self.assertEqual([e["state"] for e in listed(s, *system)["sections"]], ["installed"])
        self.assertEqual([e["state"] for e in listed(s)["sections"]], ["not installed"])

        # The user's own entry of the same name is the one the user's menu shows.
        write_ini(s, {"S": {"titel": "Mine", "locatie": "/bin/true", "folder": "Shared"}})
        s.run("S")
        s.run(*system, "S")  # as the system's for "Mine" is now; then the user changes theirs
        write_ini(s, {"S": {"titel": "Mine", "locatie": "/bin/false", "folder": "Shared"}})
        s.run("S")
        entries = s.entries()
        self.assertEqual([(p, t) for p, t, _ in entries], [(("Shared",), "Mine")])
        self.assertTrue(entries[0][2]["path"].startswith(s.home), entries[0][2]["path"])

        self.assertEqual(s.run("--system", *system, "--remove", "S").returncode, 0)
        self.assertEqual(menu_names(os.path.join(data, "applications")), [])
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Shared",), "Mine")])

    def test_without_write_access_to_the_system_menu_one_line_says_so(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        data, config = os.path.join(s.root, "sys-data"), os.path.join(s.root, "sys-config")
        os.mkdir(data)
        os.mkdir(config)
        result = subprocess.run(
            ["bwrap", "--dev-bind", "/", "/", "--ro-bind", data, data, "--ro-bind", config, config,
             s.exe, "--data-dir", data, "--config-dir", config, "S"], cwd=s.elsewhere,
            capture_output=True, timeout=60, env=s.env())
        self.assertEqual(result.returncode, 1)
        self.assertRegex(result.stderr.decode(),
                         r'^pindrel: cannot make the menu directory "%s/[a-z-]+": .*; every '
                         r"user's menu needs write access there \(run as root\)\n$" % data)
        self.assertEqual((os.listdir(data), os.listdir(config)), ([], []))
        self.assertEqual([f for f in s.files() if f not in MERGE_LINKS], [])


    def test_the_system_menu_is_never_where_the_session_says(self):
        # The session's XDG_DATA_DIRS names a package's folder first: --system writes to the local
        # admin's places, and a removal from another environment finds the entry there.
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        session = os.path.join(s.root, "session")
        local, etc = os.path.join(s.root, "local"), os.path.join(s.root, "etc-xdg")
        for d in (session, local, etc):
            os.mkdir(d)

        def run(*args, **env):
            return subprocess.run(
                ["bwrap", "--dev-bind", "/", "/", "--bind", local, "/usr/local/share",
                 "--bind", etc, "/etc/xdg", s.exe, "--system", *args], cwd=s.elsewhere,
                capture_output=True, timeout=60, env=s.env(**env))
        made = run("S", XDG_DATA_DIRS=session, XDG_CONFIG_DIRS=session)
        self.assertEqual((made.returncode, made.stderr), (0, b""))
        self.assertEqual(os.listdir(session), [])
        self.assertEqual(menu_names(os.path.join(local, "applications")), [entry_name("S")])
        self.assertEqual(menu_names(os.path.join(etc, "menus", "applications-merged")),
                         ["pindrel-G-T.menu"])
        self.assertEqual(run("--remove", "S").returncode, 0)
        self.assertEqual(menu_names(os.path.join(local, "applications")), [])

    def test_a_package_build_stages_its_entries_for_usr_share(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        result = s.run("--system", "--destdir", "debian/tmp", "S")  # taken from the current folder
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        root = os.path.join(s.elsewhere, "debian", "tmp")
        staged = sorted(os.path.relpath(os.path.join(top, n), root)
                        for top, dirs, names in os.walk(root) for n in names + [
                            d for d in dirs if os.path.islink(os.path.join(top, d))])
        self.assertEqual(staged, ["etc/xdg/menus/applications-merged/pindrel-G-T.menu",
                                  "usr/share/applications/" + entry_name("S"),
                                  "usr/share/desktop-directories/pindrel--s--1.directory"])
        validate(self, [os.path.join(root, "usr/share/applications/" + entry_name("S"))])
        self.assertEqual([f for f in s.files()], [])  # nothing of the user's, nothing outside it
        # Installed where it was staged for, GNOME's menu shows it.
        s.extra_env = {"XDG_DATA_DIRS": os.path.join(root, "usr/share") + ":" + s.empty_data,
                       "XDG_CONFIG_DIRS": os.path.join(root, "etc/xdg") + ":" + s.system_config}
        os.symlink("/etc/xdg/menus/gnome-applications.menu",
                   os.path.join(root, "etc/xdg/menus/gnome-applications.menu"))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("G",), "T")])

    def test_a_package_build_records_the_same_owner_in_every_build_folder(self):
        s = Scratch(self, {})
        staged = []
        for tree in ("one", "two"):
            source = os.path.join(s.elsewhere, tree)
            os.makedirs(os.path.join(source, "debian"))
            with open(os.path.join(source, "debian", "menu.ini"), "wb") as f:
                f.write(ini_text({"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}}))
            result = s.run("--system", "--destdir", "debian/example", "--file", "debian/menu.ini",
                           "S", cwd=source)
            self.assertEqual((result.returncode, result.stderr), (0, b""), tree)
            with open(os.path.join(source, "debian/example/usr/share/applications",
                                   entry_name("S"))) as f:
                staged.append(f.read())
        self.assertEqual(staged[0], staged[1])
        self.assertIn("\nX-Pindrel-Owner=debian/menu.ini\n", staged[0])

    def test_a_local_admins_run_and_removal_leave_what_a_package_installed(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"},
                           "Other": {"titel": "T", "locatie": "/bin/false", "folder": "G"}})
        root = os.path.join(s.elsewhere, "debian", "example")
        self.assertEqual(s.run("--system", "--destdir", root, "S").returncode, 0)
        # Installed as dpkg would: the package's /etc/xdg is the admin's too.
        config = os.path.join(root, "etc", "xdg")
        local = os.path.join(s.root, "usr-local-share")
        admin = ["--system", "--data-dir", local, "--config-dir", config]
        menu = os.path.join(config, "menus", "applications-merged", place_name("G", "T"))
        with open(menu, "rb") as f:
            installed = f.read()
        self.assertIn(b"Made by pindrel for a package", installed)
        for args in (["S"], ["--remove", "S"]):
            result = s.run(*admin, *args)
            self.assertEqual((result.returncode, result.stderr), (0, b""), args)
            with open(menu, "rb") as f:
                self.assertEqual(f.read(), installed, args)
        self.assertEqual(menu_names(os.path.join(local, "applications")), [])
        # Another section at the package's place is refused, and changes nothing.
        result = s.run(*admin, "Other")
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode().splitlines(), [
            'pindrel: left alone: "%s" is a package\'s, made with --destdir; change that package, '
            "or give this link another title or group" % menu])
        with open(menu, "rb") as f:
            self.assertEqual(f.read(), installed)
        # The package build itself replaces and removes its own files.
        self.assertEqual(s.run("--system", "--destdir", root, "--remove", "S").returncode, 0)
        self.assertFalse(os.path.exists(menu))

    def test_a_staged_link_finds_its_program_in_the_tree_it_is_staged_in(self):
        # The package's own program lies in the tree, not on the build machine: no warning; one
        # that lies in neither is still said to be missing.
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/usr/bin/pindrel-example-tool",
                                 "folder": "G"}})
        root = os.path.join(s.elsewhere, "debian", "example")
        result = s.run("--system", "--destdir", root, "--check", "S")
        self.assertIn(b"does not exist yet", result.stderr)
        os.makedirs(os.path.join(root, "usr", "bin"))
        tool = os.path.join(root, "usr", "bin", "pindrel-example-tool")
        with open(tool, "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(tool, 0o755)
        result = s.run("--system", "--destdir", root, "S")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        with open(os.path.join(root, "usr/share/applications", entry_name("S"))) as f:
            self.assertIn("\nExec=\"/usr/bin/pindrel-example-tool\"\n", f.read())


if __name__ == "__main__":
    use_build(sys.argv.pop(1))
    unittest.main(verbosity=2)
