#!/usr/bin/python3
"""A newcomer's first mistakes, through the real pindrel: each gets lines that say what to fix and an
exit status that tells its cause; usage, --help and --version; and the line a person at a terminal
sees without a section.

Usage: messages_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import os
import pty
import subprocess
import sys
import unittest

from scratch import Scratch, ini_text, use_build

SAMPLE = {"Sample": {"titel": "Sample Link", "locatie": "/bin/true", "folder": "Samples"},
          "Editor": {"titel": "Editor", "locatie": "/bin/true"}}
USAGE = ("usage: pindrel [--system] [--no-box] [--json] [--file PATH] [--check | --remove] "
         "SECTION\n"
         "       pindrel [--system] [--file PATH] --list [--json]   (pindrel --help tells more)\n")
ENGLISH = {"Sample": {"title": "Sample Link", "location": "/bin/true", "folder": "Samples"}}


class Mistakes(unittest.TestCase):
    # (what the user did: settings, argument words; the status; the lines, {ini} for the file).
    CASES = [
        ("a typo in the section", SAMPLE, ["Smaple"], 2, [
            'pindrel: not found: "titel" in [Smaple] of {ini}: no such section (the file has 2 '
            'sections; did you mean [Sample]?)',
            'pindrel: not found: "locatie"', 'pindrel: not found: "folder"',
            "pindrel: refused: the link has no title; no link made"]),
        ("another case", SAMPLE, ["sAMPLE"], 0, []),
        ("English keys", ENGLISH, ["Sample"], 2, [
            'pindrel: not found: "titel" in [Sample] of {ini}: no such key; "title" is not read, '
            'the key is "titel"',
            'pindrel: not found: "locatie" in [Sample] of {ini}: no such key; "location" is not '
            'read, the key is "locatie"',
            "pindrel: refused: the link has no title; no link made"]),
        ("an empty value", {"S": {"titel": "", "locatie": "/bin/true"}}, ["S"], 2, [
            'pindrel: not found: "titel" in [S] of {ini}: its value is empty',
            'pindrel: not found: "folder" in [S] of {ini}: no such key',
            "pindrel: refused: the link has no title; no link made"]),
        ("no settings file", None, ["Sample"], 2, [
            'pindrel: not found: "titel" in [Sample] of {ini}: there is no such file',
            'pindrel: not found: "locatie"', 'pindrel: not found: "folder"',
            "pindrel: refused: the link has no title; no link made"]),
        ("the settings file in the current directory only", "here", ["Sample"], 2, [
            'pindrel: not found: "titel" in [Sample] of {ini}: there is no such file; the '
            'pindrel.ini in the current directory is not read, only the one beside pindrel',
            'pindrel: not found: "locatie"', 'pindrel: not found: "folder"',
            "pindrel: refused: the link has no title; no link made"]),
        ("a folder that leads out", {"S": {"titel": "T", "locatie": "/bin/true",
                                           "folder": "..\\..\\etc"}}, ["S"], 1, [
            'pindrel: refused: the folder "..\\\\..\\\\etc" leads out of the Programs folder']),
    ]

    def test_each_mistake_says_what_to_fix(self):
        for what, settings, words, status, expected in self.CASES:
            with self.subTest(what):
                s = Scratch(self, settings if isinstance(settings, dict) else SAMPLE)
                ini = os.path.join(s.app, "pindrel.ini")
                if settings in (None, "here"):
                    os.unlink(ini)
                if settings == "here":
                    with open(os.path.join(s.elsewhere, "pindrel.ini"), "wb") as f:
                        f.write(ini_text(SAMPLE))
                result = s.run(*words)
                self.assertEqual(result.stderr.decode().splitlines(),
                                 [line.format(ini=ini) for line in expected])
                self.assertEqual(result.returncode, status)
                self.assertEqual(result.stdout, b"")


class Options(unittest.TestCase):
    def test_help_and_version(self):
        s = Scratch(self, SAMPLE)
        for option in ("--help", "-h", "--version", "-V"):
            with self.subTest(option):
                result = s.run(option)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                out = result.stdout.decode()
                if "help" in option or option == "-h":
                    self.assertTrue(out.startswith(USAGE.split("   (")[0] + "\n"), out)
                    for name in ("--no-box", "--file", "--check", "--remove", "--list",
                                 "--json", "--system"):
                        self.assertIn("  " + name, out)
                    self.assertIn(os.path.join(s.app, "pindrel.ini"), out)
                    self.assertIn("pindrel(1)", out)
                else:
                    self.assertRegex(out, r"^pindrel \d+\.\d+\.\d+\n$")
                self.assertEqual(s.files(), [])

    def test_a_section_of_that_name_wins(self):
        names = ("--help", "-V", "--no-box x", "--file a b")
        sections = {name: {"titel": "Link " + name, "locatie": "/bin/true", "folder": "G"}
                    for name in names}
        s = Scratch(self, sections)
        for name in names:
            result = s.run(*name.split())
            self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(sorted(t for _, t, _ in s.entries()), sorted("Link " + n for n in names))

    def test_other_settings_file_and_options(self):
        s = Scratch(self, SAMPLE)
        other = os.path.join(s.root, "elsewhere", "my settings.ini")
        with open(other, "wb") as f:
            f.write(ini_text({"Mine": {"titel": "Mine", "locatie": "/bin/true", "folder": "G"}}))
        result = s.run("--no-box", "--file", other, "Mine")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual([t for _, t, _ in s.entries()], ["Mine"])
        # The diagnostics name the file that was read.
        result = s.run("--file", other, "Sample")
        self.assertIn('not found: "titel" in [Sample] of %s: no such section' % other,
                      result.stderr.decode())
        for words, line in ((["--frob", "Sample"], 'pindrel: unknown option "--frob"'),
                            (["--file"], "pindrel: --file needs the path of a settings file")):
            result = s.run(*words)
            self.assertEqual((result.returncode, result.stderr.decode()), (2, line + "\n" + USAGE))
        result = s.run("--", "--help")  # no more options: the section "--help"
        self.assertEqual(result.returncode, 2)
        self.assertIn("[--help]", result.stderr.decode())

    def test_a_log_takes_the_lines_of_standard_error(self):
        s = Scratch(self, SAMPLE)
        log = os.path.join(s.root, "elsewhere", "pindrel.log")
        with open(log, "w") as f:
            f.write("earlier\n")
        result = s.run("--no-box", "--log", log, "Missing")
        self.assertEqual((result.returncode, result.stderr), (2, b""))
        with open(log) as f:
            lines = f.read().splitlines()
        # Appended to; the toolkit's line too.
        self.assertEqual([line.split(":")[1] if ":" in line else line for line in lines],
                         ["earlier", " not found", " not found", " not found", " refused"])
        # A log that cannot be written says so, and nothing is made.
        result = s.run("--log", os.path.join(s.root, "no", "such", "folder", "x.log"), "Sample")
        self.assertEqual(result.returncode, 2)
        self.assertRegex(result.stderr.decode(), r"^pindrel: cannot write the log \".*x\.log\": "
                         r"No such file or directory; give --log a file that can be written\n$")
        self.assertEqual([t for _, t, _ in s.entries()], [])

    def test_without_a_section_a_terminal_sees_the_usage(self):
        s = Scratch(self, SAMPLE)
        quiet = s.run()
        self.assertEqual((quiet.returncode, quiet.stdout, quiet.stderr), (0, b"", b""))
        leader, follower = pty.openpty()
        self.addCleanup(os.close, leader)
        run = subprocess.run([s.exe], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=follower, cwd=s.elsewhere, env=s.env(), timeout=60)
        os.close(follower)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(os.read(leader, 4096).replace(b"\r\n", b"\n"), USAGE.encode())
        self.assertEqual(s.files(), [])


if __name__ == "__main__":
    use_build(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
