#!/usr/bin/python3
"""What pindrel keeps between runs beside its links (the index of its links by section, the icons
of programs) never answers for a menu that has changed behind it: links and desktop entries
removed, added, renamed and rewritten by other programs, at once after a run and later.

Usage: index_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import os
import re
import shutil
import sys
import time
import unittest

from scratch import Scratch, ini_text, menu_names, use_build

# Past the clock's tick on any file system: the change comes within the run's second.
AT_ONCE = 0.02


def icon_of(path):
    with open(path) as f:
        return re.search(r"^Icon=(.*)$", f.read(), re.M).group(1)


def write(path, text, when=None):
    """Writes `path` as installers do (a new file renamed in place); `when` sets its folder's
    time into the past, as a folder last changed long ago has it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path + ".new", "w") as f:
        f.write(text)
    os.rename(path + ".new", path)
    if when is not None:
        os.utime(os.path.dirname(path), (when, when))


class Links(unittest.TestCase):
    def setUp(self):
        self.s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"},
                                "S2": {"titel": "T2", "locatie": "/bin/true", "folder": "G"}})
        for section in ("S", "S2"):
            self.s.run(section).check_returncode()
        self.entry = os.path.join(self.s.applications, "pindrel-G-T.desktop")
        self.assertTrue(os.path.isdir(os.path.join(self.s.applications, ".pindrel")))

    def entries(self):
        return sorted(n for n in menu_names(self.s.applications) if n.endswith(".desktop"))

    def check(self, section):
        result = self.s.run("--check", section)
        return result.stdout.decode()

    def test_a_link_removed_behind_it_is_made_again(self):
        time.sleep(AT_ONCE)
        os.unlink(self.entry)
        self.assertIn("would write: " + self.entry, self.check("S"))
        self.s.run("S").check_returncode()
        self.assertEqual(self.entries(), ["pindrel-G-T.desktop", "pindrel-G-T2.desktop"])

    def test_a_link_copied_or_renamed_behind_it_is_the_sections_earlier_link(self):
        for change in (shutil.copy2, os.rename):
            with self.subTest(change.__name__):
                time.sleep(AT_ONCE)
                change(self.entry, os.path.join(self.s.applications, "pindrel-G-Old.desktop"))
                self.assertIn("would remove: " + os.path.join(self.s.applications,
                                                              "pindrel-G-Old.desktop"),
                              self.check("S"))
                self.s.run("S").check_returncode()
                self.assertEqual(self.entries(), ["pindrel-G-T.desktop", "pindrel-G-T2.desktop"])

    def test_a_link_rewritten_in_place_behind_it_is_read_as_it_now_is(self):
        # Another section's record, the same size, the folder's time kept: only the file tells.
        stamp = os.stat(self.s.applications)
        with open(self.entry, "r+b") as f:
            text = f.read()
            f.seek(0)
            f.write(text.replace(b"X-Pindrel-Section=S\n", b"X-Pindrel-Section=Z\n"))
        os.utime(self.s.applications, ns=(stamp.st_atime_ns, stamp.st_mtime_ns))
        self.assertIn("would replace: " + self.entry, self.check("S"))
        self.assertIn(b"nothing to remove", self.s.run("--remove", "S").stdout)  # none of S is left

    def test_an_index_whose_stamp_is_cut_short_is_not_used(self):
        # As a stamp reads while it is written: its last line's end missing. A link of S that
        # the index does not know, the folder's time kept, is then found by reading the folder.
        stamp = os.stat(self.s.applications)
        old = os.path.join(self.s.applications, "pindrel-G-Old.desktop")
        shutil.copy2(self.entry, old)
        os.utime(self.s.applications, ns=(stamp.st_atime_ns, stamp.st_mtime_ns))
        with open(os.path.join(self.s.applications, ".pindrel", "stamp"), "r+b") as f:
            f.truncate(len(f.read()) - 1)
        self.assertIn("would remove: " + old, self.check("S"))

    def test_a_removal_and_the_runs_after_it_agree_with_the_files(self):
        self.assertEqual(self.s.run("--remove", "S").returncode, 0)
        self.assertIn(b"nothing to remove", self.s.run("--remove", "S").stdout)
        self.s.run("S").check_returncode()
        self.assertEqual(self.entries(), ["pindrel-G-T.desktop", "pindrel-G-T2.desktop"])
        # The last link gone, nothing of the index stays.
        for section in ("S", "S2"):
            self.assertEqual(self.s.run("--remove", section).returncode, 0)
        self.assertEqual(os.listdir(self.s.applications), [])


class Icons(unittest.TestCase):
    def setUp(self):
        self.s = Scratch(self, {})
        self.program = self.s.target("tool")
        self.s.extra_env["PATH"] = os.path.dirname(self.program) + ":/usr/bin:/bin"
        self.system = os.path.join(self.s.empty_data, "applications")
        self.long_ago = time.time() - 3600
        self.round = 0

    def entry(self, icon):
        return "[Desktop Entry]\nType=Application\nName=Tool\nExec=tool %%F\nIcon=%s\n" % icon

    def icon(self):
        """The icon of a new link to the program, made by a run of a section of its own."""
        self.round += 1
        section = "R%d" % self.round
        with open(os.path.join(self.s.app, "pindrel.ini"), "wb") as f:
            f.write(ini_text({section: {"titel": section, "locatie": self.program}}))
        result = self.s.run(section)
        self.assertEqual(result.returncode, 0, result.stderr)
        return icon_of(os.path.join(self.s.applications, "pindrel-%s.desktop" % section))

    def test_an_entry_changed_added_or_removed_behind_it_gives_the_icon_it_now_gives(self):
        write(os.path.join(self.system, "tool.desktop"), self.entry("one"), self.long_ago)
        self.assertEqual(self.icon(), "one")
        self.assertEqual(self.icon(), "one")
        self.assertTrue(os.path.exists(os.path.join(self.s.applications, ".pindrel", "icons")))
        steps = [
            # At once after a run, and with the folder's time then set far back.
            ("changed", lambda: write(os.path.join(self.system, "tool.desktop"),
                                      self.entry("two")), "two"),
            ("changed long ago", lambda: write(os.path.join(self.system, "tool.desktop"),
                                               self.entry("three"), self.long_ago - 60), "three"),
            ("removed", lambda: os.unlink(os.path.join(self.system, "tool.desktop")),
             "application-x-executable"),
            ("added in a new sub-folder", lambda: write(
                os.path.join(self.system, "vendor", "tool.desktop"), self.entry("four"),
                self.long_ago - 120), "four"),
            ("changed in the sub-folder", lambda: write(
                os.path.join(self.system, "vendor", "tool.desktop"), self.entry("five"),
                self.long_ago - 180), "five"),
            ("the user's own", lambda: write(
                os.path.join(self.s.applications, "tool.desktop"), self.entry("six")), "six"),
            ("the user's own removed", lambda: os.unlink(
                os.path.join(self.s.applications, "tool.desktop")), "five"),
        ]
        for name, change, want in steps:
            with self.subTest(name):
                time.sleep(AT_ONCE)
                change()
                self.assertEqual(self.icon(), want)
                self.assertEqual(self.icon(), want)

    def test_a_program_found_elsewhere_on_path_is_asked_about_anew(self):
        write(os.path.join(self.system, "tool.desktop"),
              "[Desktop Entry]\nType=Application\nName=Tool\nExec=%s\nIcon=one\n" % self.program,
              self.long_ago)
        self.assertEqual(self.icon(), "one")
        # The same name, another file first on PATH: not the program the entry runs.
        other = os.path.join(self.s.root, "other", "tool")
        os.makedirs(os.path.dirname(other))
        shutil.copy2(self.program, other)
        self.s.extra_env["PATH"] = os.path.dirname(other) + ":" + self.s.extra_env["PATH"]
        self.program = "tool"
        self.assertEqual(self.icon(), "application-x-executable")


if __name__ == "__main__":
    use_build(sys.argv.pop(1))
    unittest.main()
