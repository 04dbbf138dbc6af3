#!/usr/bin/python3
"""Hostile values, injected faults and concurrent runs, through the real pindrel: nothing written
outside the menu directories, every entry valid and read back exactly, every refusal one line with
status 1 and nothing written, and no half-written or orphaned entry after any fault.

Faults are injected with strace: a system call fails, or the process is killed on entering it, at
every such call that a run makes.

Usage: safety_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import hashlib
import os
import re
import resource
import signal
import subprocess
import sys
import unittest

from scratch import (Scratch, entry_name, ini_text, label_names, menu_names, place_name, use_build,
                     validate)

import gi
gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

FIGURES = {"hostile values": 0, "faults injected": 0, "concurrent runs": 0}
MENU_DIRS = tuple("home/" + d for d in (
    ".local/share/applications", ".local/share/desktop-directories",
    ".config/menus/applications-merged", ".config/menus/gnome-applications-merged",
    ".config/menus/cinnamon-applications-merged"))


def snapshot(root, skip=()):
    """Every path under `root` but those under `skip`, with its type, mode and content hash."""
    found = {}
    for top, dirs, names in os.walk(root):
        for name in dirs + names:
            path = os.path.join(top, name)
            rel = os.path.relpath(path, root)
            # The menu directories, what is in them, and the directories that lead to them.
            if any(rel == s or rel.startswith(s + "/") or s.startswith(rel + "/") for s in skip):
                continue
            st = os.lstat(path)
            digest = ""
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            found[rel] = (st.st_mode, digest, os.readlink(path) if os.path.islink(path) else "")
    return found


def menu_files(s):
    return [os.path.join(d, n) for d in (s.applications, s.directories, s.merged)
            if os.path.isdir(d) for n in menu_names(d)]


def check_visible_state(test, s):
    """No half-written or orphaned entry: every desktop entry loads in GLib, and one in a group
    (its name holds a group's name and the title) has its menu file."""
    if not os.path.isdir(s.applications):
        return
    for name in menu_names(s.applications):
        if not name.endswith(".desktop"):
            continue
        key_file = GLib.KeyFile()
        test.assertTrue(key_file.load_from_file(os.path.join(s.applications, name),
                                                GLib.KeyFileFlags.NONE), name)
        title = key_file.get_string("Desktop Entry", "Name")
        test.assertTrue(title)
        try:
            folder = key_file.get_string("Desktop Entry", "X-Pindrel-Folder")
        except GLib.Error:
            folder = ""
        if folder:
            menu = os.path.join(s.merged, place_name(*folder.split("\\"), title))
            test.assertTrue(os.path.exists(menu), "orphaned entry " + name)
            with open(menu) as f:
                test.assertIn("<Filename>%s</Filename>" % name.replace("/", "-"), f.read(),
                              "orphaned entry " + name)


def program(s, location):
    """Makes the program that `location` names (a bare name on the scratch PATH, or a path under
    the scratch's bin); returns the location with its placeholder filled in."""
    if location.startswith("{bin}/"):
        return s.target(location[len("{bin}/"):])
    if "/" not in location and ":" not in location:
        s.target(location)
        s.extra_env["PATH"] = os.path.join(s.root, "bin") + ":" + os.environ["PATH"]
    return location


def started(argv):
    """The location that a launcher's argv starts: run directly, through the shell that carries a
    name holding '%' or '=', or opened."""
    if argv[0] == "xdg-open":
        return argv[1][2:] if argv[1].startswith("./-") else argv[1]
    if argv[:3] == ["/bin/sh", "-c", 'exec "$0" "$@"']:
        return argv[3]
    return argv[0]


class HostileValues(unittest.TestCase):
    # (section values, expected): "made" with the submenu path the menu shows, or the role that
    # the refusal names.
    CASES = [
        ({"folder": ".."}, "the folder"),
        ({"folder": "..\\..\\.."}, "the folder"),
        ({"folder": "..\\..\\..\\..\\..\\..\\etc"}, "the folder"),
        ({"folder": "..\\..\\Start Menu\\Programs\\..\\..\\..\\x"}, "the folder"),
        ({"folder": "../..\\../x"}, "the folder"),
        ({"folder": "G\\..\\..\\..\\..\\x"}, "the folder"),
        ({"folder": "/etc/cron.d"}, ("etc", "cron.d")),
        ({"folder": "C:\\Windows\\System32"}, ("C:", "Windows", "System32")),
        ({"folder": "a/b\\c"}, ("a", "b", "c")),
        ({"folder": ".\\.\\"}, ("Other",)),  # no group: with the programs of no category
        ({"folder": "G\\.."}, ("Other",)),
        ({"folder": "\u00e9" * 120}, ("\u00e9" * 120,)),
        ({"titel": "\u65e5" * 84 + "x", "folder": "\u65e5" * 84}, ("\u65e5" * 84,)),
        ({"titel": "a\x01b"}, "link title"),
        ({"titel": "\x0bvt"}, "link title"),
        ({"folder": "g\x1bq"}, "the folder"),
        ({"titel": "\udcff\udcfe bad"}, "link title"),
        ({"folder": "caf\udce9"}, "the folder"),
        ({"locatie": "/bin/tr\x7fue"}, "link location"),
        ({"titel": "a\u009b31mb"}, "link title"),
        ({"locatie": "/bin/\u0085x"}, "link location"),
        ({"folder": "g\u009bq"}, "the folder"),
        ({"titel": "--help"}, ("Safe",)),
        ({"titel": "$(rm -rf ~) `id` ${HOME} \"q\" 'a' ; & | < > * ? # ~ % = \\"}, ("Safe",)),
        ({"titel": "..", "folder": ".."}, "the folder"),
        ({"titel": ".."}, ("Safe",)),
        ({"titel": "../../../../etc/passwd"}, ("Safe",)),
        ({"titel": "x/../../y"}, ("Safe",)),
        ({"locatie": "https://e.org/$(id)`id`;&|'\"<>"}, ("Safe",)),
        ({"locatie": "-rf"}, ("Safe",)),
        ({"locatie": "rm -rf ~"}, ("Safe",)),
        ({"locatie": "{bin}/x %f %u %% %"}, ("Safe",)),
        ({"locatie": "{bin}/a=b"}, ("Safe",)),
        ({"locatie": "{bin}/-x"}, ("Safe",)),
    ]

    def test_each_value_is_made_safely_or_refused(self):
        for keys, expected in self.CASES:
            with self.subTest(keys=keys):
                FIGURES["hostile values"] += 1
                values = {"titel": "Title", "locatie": "/bin/true", "folder": "Safe"}
                values.update(keys)
                s = Scratch(self, {})
                location = values["locatie"] = program(s, values["locatie"])
                with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
                    f.write(ini_text({"S": values}))
                before = snapshot(s.root, MENU_DIRS)
                result = s.run("S")
                err = result.stderr.decode("utf-8", "replace")
                self.assertEqual(snapshot(s.root, MENU_DIRS), before)
                # Control characters, C1 too, are escaped in messages: terminals act on them.
                self.assertIsNone(re.search("[\x00-\x09\x0b-\x1f\x7f-\x9f\ufffd]", err), err)
                warnings = [l for l in err.splitlines() if "warning:" in l]
                lines = [l for l in err.splitlines() if l not in warnings]
                if isinstance(expected, str):
                    # One line for the cause, though the group's call and the link's refuse it.
                    self.assertEqual(len(lines), 1, lines)
                    self.assertEqual(result.returncode, 1)
                    self.assertTrue(lines and all(l.startswith("pindrel: refused: the ")
                                                  for l in lines), lines)
                    self.assertTrue(any(expected in l for l in lines), lines)
                    self.assertEqual([f for f in s.files() if f.endswith(".desktop")], [])
                    continue
                self.assertEqual((result.returncode, lines), (0, []))
                validate(self, [f for f in menu_files(s) if not f.endswith(".menu")])
                entries = s.entries()
                self.assertEqual(len(entries), 1, entries)
                path, title, entry = entries[0]
                self.assertEqual(path, expected)
                want = values["titel"].encode("utf-8", "surrogateescape")[:254]
                self.assertEqual(title, want.decode("utf-8", "ignore"))
                self.assertEqual(started(s.launch(entry, recorder=True)), location)

    def test_names_that_differ_only_in_case_or_normal_form_stay_apart(self):
        sections = {"A": {"titel": "T", "locatie": "/bin/true", "folder": "Games"},
                    "B": {"titel": "T", "locatie": "/bin/true", "folder": "games"},
                    "C": {"titel": "T", "locatie": "/bin/true", "folder": "Caf\u00e9"},
                    "D": {"titel": "T", "locatie": "/bin/true", "folder": "Cafe\u0301"}}
        s = Scratch(self, sections)
        for name in sections:
            FIGURES["hostile values"] += 1
            self.assertEqual(s.run(name).returncode, 0)
        self.assertEqual(sorted(p for p, _, _ in s.entries()),
                         sorted((v["folder"],) for v in sections.values()))

    def test_what_lies_at_a_target_name_is_left_alone(self):
        for kind in ("directory", "symlink-out", "symlink-in", "fifo"):
            with self.subTest(kind=kind):
                FIGURES["hostile values"] += 1
                s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
                os.makedirs(s.directories)
                (label,) = label_names("S", 1)
                target = os.path.join(s.directories, label)
                outside = os.path.join(s.root, "outside")
                if kind == "directory":
                    os.mkdir(target)
                elif kind == "symlink-out":
                    os.symlink(outside, target)
                elif kind == "symlink-in":
                    os.symlink("pindrel-H.directory", target)
                else:
                    os.mkfifo(target)
                before = snapshot(s.root, MENU_DIRS)
                result = s.run("S")
                self.assertEqual(result.returncode, 1)
                self.assertIn("left alone", result.stderr.decode())
                self.assertEqual(snapshot(s.root, MENU_DIRS), before)
                self.assertFalse(os.path.lexists(outside))
                self.assertEqual(menu_names(s.directories), [label])
                self.assertEqual(menu_names(s.applications), [])


def strace(s, *args):
    """Runs strace with `args` in the scratch; LeakSanitizer cannot work under it."""
    return subprocess.run(["strace", "-o", os.path.join(s.root, "trace"), *args], cwd=s.elsewhere,
                          env=s.env(ASAN_OPTIONS="detect_leaks=0"), capture_output=True,
                          timeout=60)


def syscall_counts(s, *args):
    """For each system call that touches files, how often a successful run with `args` makes it,
    and the numbers (from 1) of those calls that are the program's: not those on the pipes that a
    sanitizer's runtime makes to probe memory, which it cannot bear to see fail."""
    strace(s, "-e", "trace=" + ",".join(TRACED + ["pipe2"]), s.exe, *args).check_returncode()
    counts, own, pipes = {}, {}, set()
    with open(os.path.join(s.root, "trace")) as f:
        for line in f:
            m = re.match(r"(\w+)\((\d+)?", line)
            if not m:
                continue
            call = m.group(1)
            if call == "pipe2":
                pipes |= {int(fd) for fd in re.findall(r"\d+", line.split("]")[0])}
                continue
            counts[call] = counts.get(call, 0) + 1
            fd = int(m.group(2)) if m.group(2) and call in ("read", "write", "close") else None
            if fd in pipes:
                if call == "close":
                    pipes.discard(fd)
                continue
            own.setdefault(call, []).append(counts[call])
    return counts, own


TRACED = ["openat", "read", "write", "close", "fsync", "renameat2", "linkat", "mkdir", "symlink",
          "newfstatat", "unlinkat"]
SECTIONS = {"S": {"titel": "T", "locatie": "/bin/true", "folder": "A\\B"},
            "R": {"titel": "T", "locatie": "/bin/false", "folder": "A\\B"}}


def program_calls(s, section):
    """For each traced system call, the numbers of the calls that the program makes once the
    dynamic loader has started it (those the loader makes fail before the program can speak)."""
    loading, _ = syscall_counts(s)
    _, own = syscall_counts(s, section)
    return {call: [n for n in numbers if n > loading.get(call, 0)] for call, numbers in own.items()}


def reset_home(s):
    subprocess.run(["rm", "-rf", s.home], check=True)
    os.mkdir(s.home)


class Faults(unittest.TestCase):
    def test_a_failing_call_is_reported_and_leaves_nothing_half_written(self):
        s = Scratch(self, SECTIONS)
        calls = program_calls(s, "S")
        for call, error in (("openat", "EROFS"), ("write", "ENOSPC"), ("renameat2", "EIO"),
                            ("mkdir", "EACCES"), ("close", "EIO"), ("read", "EIO")):
            for when in calls.get(call, ()):
                with self.subTest(call=call, when=when):
                    FIGURES["faults injected"] += 1
                    reset_home(s)
                    result = strace(s, "-e", "inject=%s:error=%s:when=%d" % (call, error, when),
                                    s.exe, "S")
                    check_visible_state(self, s)
                    self.assertEqual([f for f in s.files() if "/.pindrel-" in f], [])
                    if result.returncode != 0:
                        lines = result.stderr.decode().splitlines()
                        self.assertGreaterEqual(len(lines), 1)
                        self.assertTrue(all(l.startswith("pindrel: ") for l in lines), lines)
                    else:  # the call was one whose failure the run can bear (loading, a check)
                        self.assertEqual(len([e for _, _, e in s.entries()]), 1)

    def test_a_failed_replacement_keeps_the_old_link(self):
        s = Scratch(self, SECTIONS)
        self.assertEqual(s.run("S").returncode, 0)
        desktop = os.path.join(s.applications, entry_name("S"))
        with open(desktop, "rb") as f:
            old = f.read()
        with open(os.path.join(s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text({"S": SECTIONS["R"]}))
        for call in ("fsync", "renameat2"):
            FIGURES["faults injected"] += 1
            result = strace(s, "-e", "inject=%s:error=EIO:when=1" % call, s.exe, "S")
            self.assertEqual(result.returncode, 1)
            self.assertIn("Input/output error", result.stderr.decode())
            with open(desktop, "rb") as f:
                self.assertEqual(f.read(), old)
            self.assertEqual([f for f in s.files() if "/.pindrel-" in f], [])

    def test_a_run_killed_anywhere_leaves_nothing_broken_and_the_next_run_works(self):
        s = Scratch(self, SECTIONS)
        calls = program_calls(s, "S")
        reset_home(s)
        for call in TRACED:
            for when in calls.get(call, ()):
                FIGURES["faults injected"] += 1
                # Leftovers of each killed run stay for the next one.
                strace(s, "-e", "inject=%s:signal=SIGKILL:when=%d" % (call, when), s.exe, "S")
                check_visible_state(self, s)
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("A", "B"), "T")])
        result = s.run("S")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("A", "B"), "T")])
        validate(self, [f for f in menu_files(s) if not f.endswith(".menu")])

    def test_a_full_disk_is_reported(self):
        FIGURES["faults injected"] += 1
        s = Scratch(self, SECTIONS)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (0, 0))
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        result = subprocess.run([s.exe, "S"], cwd=s.elsewhere, env=s.env(), capture_output=True,
                                preexec_fn=limit_file_size, timeout=60)
        self.assertEqual(result.returncode, 1)
        lines = result.stderr.decode().splitlines()
        self.assertTrue(lines and all(l.startswith("pindrel: cannot write ") and
                                      l.endswith(": File too large") for l in lines), lines)
        self.assertEqual([f for f in s.files() if "/.pindrel-" in f or f.endswith(".desktop")],
                         [])

    def test_an_unusable_menu_directory_is_reported(self):
        FIGURES["faults injected"] += 1
        s = Scratch(self, SECTIONS)
        os.makedirs(os.path.dirname(s.applications))
        with open(s.applications, "w") as f:
            f.write("not a directory")
        result = s.run("S")
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot open the menu directory", result.stderr.decode())
        self.assertEqual([f for f in s.files() if f.endswith(".desktop")], [])

    def test_a_toolkit_without_its_functions_is_reported(self):
        FIGURES["faults injected"] += 1
        s = Scratch(self, SECTIONS, library=False)
        stub = os.path.join(s.root, "stub.c")
        with open(stub, "w") as f:
            f.write("int fCreateShellFolder(const char* g) { return 1; }\n")
        subprocess.run(["cc", "-shared", "-fPIC", "-o", os.path.join(s.app, "libstkit432.so"),
                        stub], check=True)
        result = s.run("S")
        self.assertEqual(result.returncode, 3)
        self.assertEqual(len(result.stderr.decode().splitlines()), 1)
        self.assertIn("lacks fCreateShellLink", result.stderr.decode())


class Concurrency(unittest.TestCase):
    def test_many_runs_at_once(self):
        groups = ["Group %d" % (i % 10) for i in range(100)]
        sections = {"S%d" % i: {"titel": "Link %d" % i, "locatie": "/bin/true",
                                "folder": "Shared\\" + groups[i]} for i in range(100)}
        sections["Same"] = {"titel": "Same", "locatie": "/bin/true", "folder": "Shared\\Group 0"}
        s = Scratch(self, sections)
        names = [n for n in sections if n != "Same"] + ["Same"] * 20
        FIGURES["concurrent runs"] += len(names)
        runs = [s.start(n) for n in names]
        for run in runs:
            out, err = run.communicate(timeout=120)
            self.assertEqual((run.returncode, err), (0, b""))
        entries = s.entries()
        want = [(("Shared", groups[i]), "Link %d" % i) for i in range(100)]
        want.append((("Shared", "Group 0"), "Same"))
        self.assertEqual(sorted((p, t) for p, t, _ in entries), sorted(want))
        validate(self, [f for f in menu_files(s) if not f.endswith(".menu")])
        self.assertEqual([f for f in s.files() if "/.pindrel-" in f], [])


def tearDownModule():
    print("\nsafety figures: " + ", ".join("%s %d" % item for item in FIGURES.items()),
          file=sys.stderr)


if __name__ == "__main__":
    use_build(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
