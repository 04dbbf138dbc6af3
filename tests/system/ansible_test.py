#!/usr/bin/python3
"""The Ansible module pindrel.menus.entry, run by Debian's ansible-core against this machine, on
the real pindrel in a scratch HOME: entries made, made again, checked, removed, and another
owner's left alone; what the plays made is what GNOME's menu shows.

Usage: ansible_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import json
import os
import re
import shutil
import subprocess
import sys
import unittest

from scratch import Scratch, ini_text, menu_name, menu_names, use_build

COLLECTIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "ansible")
THREE = [("Editor", "Text Editor", "/bin/true", "Tools"),
         ("Viewer", "Viewer", "/bin/false", "Tools\\\\View"),
         ("Site", "freedesktop.org", "https://www.freedesktop.org/", "")]


def task(section, title=None, location=None, group=None, state="present"):
    lines = ["    - pindrel.menus.entry:", "        pindrel: \"{{ pindrel }}\"",
             "        section: \"%s\"" % section, "        state: %s" % state]
    for name, value in (("title", title), ("location", location), ("group", group)):
        if value:
            lines.append("        %s: \"%s\"" % (name, value))
    return "\n".join(lines) + "\n      register: result\n    - copy: {content: \"{{ result | " \
        "to_json }}\", dest: \"{{ results }}/%s.json\"}\n      check_mode: false\n      changed_when: false\n" % section


class Plays(unittest.TestCase):
    def setUp(self):
        self.s = Scratch(self, {})
        self.results = os.path.join(self.s.root, "results")
        os.mkdir(self.results)

    def play(self, tasks, *options):
        """Runs a play of `tasks`; the recap's (changed, failed) and the output."""
        path = os.path.join(self.s.root, "play.yml")
        with open(path, "w") as f:
            f.write("- hosts: localhost\n  gather_facts: false\n  tasks:\n" + "".join(tasks))
        ansible = os.path.join(self.s.root, "ansible")
        env = self.s.env(ANSIBLE_COLLECTIONS_PATH=COLLECTIONS, ANSIBLE_HOME=ansible,
                         ANSIBLE_LOCAL_TEMP=os.path.join(ansible, "tmp"),
                         ANSIBLE_REMOTE_TEMP=os.path.join(ansible, "tmp"), ANSIBLE_NOCOLOR="1",
                         ANSIBLE_RETRY_FILES_ENABLED="0")
        run = subprocess.run(
            ["ansible-playbook", "-i", "localhost,", "-c", "local", path,
             "-e", "ansible_python_interpreter=/usr/bin/python3",
             "-e", "pindrel=%s" % self.s.exe, "-e", "results=%s" % self.results, *options],
            env=env, capture_output=True, text=True, timeout=300)
        recap = re.search(r"localhost\s*: ok=\d+\s+changed=(\d+)\s+unreachable=\d+\s+failed=(\d+)",
                          run.stdout)
        self.assertIsNotNone(recap, run.stdout + run.stderr)
        return int(recap[1]), int(recap[2]), run.stdout + run.stderr

    def result(self, section):
        with open(os.path.join(self.results, section + ".json")) as f:
            return json.load(f)

    def made(self):
        return sorted((path, title) for path, title, _ in self.s.entries())

    def test_entries_made_again_checked_and_removed(self):
        # Another owner's entry, made from its own settings: every play leaves it as it is.
        theirs = os.path.join(self.s.elsewhere, "theirs.ini")
        with open(theirs, "wb") as f:
            f.write(ini_text({"Theirs": {"titel": "Theirs", "locatie": "/bin/true"}}))
        self.assertEqual(self.s.run("--file", theirs, "Theirs").returncode, 0)
        (their_entry,) = [n for n in menu_names(self.s.applications) if n.endswith(".desktop")]
        with open(os.path.join(self.s.applications, their_entry), "rb") as f:
            their_text = f.read()

        three = [task(*entry) for entry in THREE]
        changed, failed, _ = self.play(three)
        self.assertEqual((changed, failed), (3, 0))
        self.assertEqual(self.made(), [(("Other",), "Theirs"), (("Other",), "freedesktop.org"),
                                       (("Tools",), "Text Editor"), (("Tools", "View"), "Viewer")])
        self.assertEqual([f["action"] for f in self.result("Editor")["files"]],
                         ["write", "write", "write"])
        self.assertEqual(self.play(three)[:2], (0, 0))  # idempotent

        # Check mode with a changed title: predicted, named in the diff, nothing written.
        before = self.s.contents()
        renamed = [task("Editor", "Code Editor", "/bin/true", "Tools")]
        changed, failed, out = self.play(renamed, "--check", "--diff")
        self.assertEqual((changed, failed), (1, 0))
        self.assertIn("+Name=Code Editor", out)
        self.assertEqual(self.s.contents(), before)

        # Absent: removed, then nothing to do; another owner's section is left as it is.
        gone = [task("Editor", state="absent"), task("Theirs", state="absent")]
        changed, failed, out = self.play(gone, "--check")
        self.assertEqual((changed, failed), (1, 0))
        self.assertEqual(self.s.contents(), before)
        checked = self.result("Editor")["files"]
        changed, failed, out = self.play(gone)
        self.assertEqual((changed, failed), (1, 0))
        # Check mode named what the removal took, file for file.
        self.assertEqual(sorted(map(str, checked)), sorted(map(str, self.result("Editor")["files"])))
        self.assertEqual(self.result("Theirs")["warnings"],
                         ["the entry of [Theirs] belongs to %s: left as it is" % theirs])
        # Its own files go: Viewer's group names Tools with files of its own.
        self.assertEqual(sorted((menu_name(f["file"]), f["action"])
                                for f in self.result("Editor")["files"]),
                         [("pindrel--editor--1.directory", "remove"),
                          ("pindrel-/editor.desktop", "remove"),
                          ("pindrel-Tools-Text_20Editor.menu", "remove")])
        self.assertEqual(self.play(gone)[:2], (0, 0))
        self.assertEqual(self.made(), [(("Other",), "Theirs"), (("Other",), "freedesktop.org"),
                                       (("Tools", "View"), "Viewer")])
        with open(os.path.join(self.s.applications, their_entry), "rb") as f:
            self.assertEqual(f.read(), their_text)

    def test_the_values_need_a_section_which_a_new_title_keeps(self):
        untitled = task("Editor", "Text Editor", "/bin/true", "Tools").replace(
            '        section: "Editor"\n', "")
        changed, failed, out = self.play([untitled])
        self.assertEqual((changed, failed), (0, 1), out)
        self.assertIn("give the entry's section", out)
        for title in ("Text Editor", "Code Editor"):
            self.assertEqual(self.play([task("Editor", title, "/bin/true", "Tools")])[:2], (1, 0))
        self.assertEqual(self.made(), [(("Tools",), "Code Editor")])

    def test_every_value_of_an_entry_reaches_it(self):
        detailed = (
            "    - pindrel.menus.entry:\n        pindrel: \"{{ pindrel }}\"\n"
            "        section: Find\n        title: Finder\n        location: /bin/true\n"
            "        group: Tools\n        description: Finds files\n"
            "        keywords: find;search\n        arguments: \"-R '/etc/my file'\"\n"
            "        working_folder: /tmp\n        terminal: true\n        icon: edit-find\n"
            "        owner: finders\n        scope: user\n        state: present\n"
            "      register: result\n    - copy: {content: \"{{ result | to_json }}\", "
            "dest: \"{{ results }}/Find.json\"}\n      check_mode: false\n"
            "      changed_when: false\n")
        # Check mode and its diff predict the run, file for file and text for text.
        changed, failed, out = self.play([detailed], "--check", "--diff")
        self.assertEqual((changed, failed), (1, 0), out)
        self.assertEqual(self.made(), [])
        predicted = self.result("Find")
        changed, failed, out = self.play([detailed], "--diff")
        self.assertEqual((changed, failed), (1, 0), out)
        self.assertEqual(self.result("Find")["files"], predicted["files"])
        self.assertEqual(self.result("Find")["diff"], predicted["diff"])
        (entry,) = [os.path.join(self.s.applications, n)
                    for n in menu_names(self.s.applications) if n.endswith(".desktop")]
        with open(entry) as f:
            text = f.read()
        for line in ('Exec="/bin/true" "-R" "/etc/my file"', "Comment=Finds files",
                     "Keywords=find;search;", "Path=/tmp", "Terminal=true", "Icon=edit-find",
                     "X-Pindrel-Owner=finders"):
            self.assertIn("\n" + line + "\n", text)
        self.assertEqual(self.play([detailed])[:2], (0, 0))  # idempotent

    def test_entry_info_lists_an_owners_entries(self):
        theirs = os.path.join(self.s.elsewhere, "theirs.ini")
        with open(theirs, "wb") as f:
            f.write(ini_text({"Theirs": {"titel": "Theirs", "locatie": "/bin/true"}}))
        self.assertEqual(self.s.run("--file", theirs, "Theirs").returncode, 0)
        self.assertEqual(self.play([task(*entry) for entry in THREE])[:2], (3, 0))
        listing = ("    - pindrel.menus.entry_info:\n        pindrel: \"{{ pindrel }}\"\n%s"
                   "      register: result\n    - copy: {content: \"{{ result | to_json }}\", "
                   "dest: \"{{ results }}/%s.json\"}\n      check_mode: false\n"
                   "      changed_when: false\n")
        changed, failed, out = self.play([listing % ("", "mine"),
                                          listing % ("        owner: null\n", "all")], "--check")
        self.assertEqual((changed, failed), (0, 0), out)
        mine = self.result("mine")["entries"]
        self.assertEqual(sorted((e["section"], e["title"], e["group"], e["owner"]) for e in mine),
                         [("Editor", "Text Editor", "Tools", "pindrel.menus"),
                          ("Site", "freedesktop.org", "", "pindrel.menus"),
                          ("Viewer", "Viewer", "Tools\\View", "pindrel.menus")])
        self.assertEqual(sorted(e["section"] for e in self.result("all")["entries"]),
                         ["Editor", "Site", "Theirs", "Viewer"])

    def test_entries_makes_an_owners_entries_exactly_the_ones_given(self):
        # Another owner's entry, and one of the default owner's: neither goes.
        theirs = os.path.join(self.s.elsewhere, "theirs.ini")
        with open(theirs, "wb") as f:
            f.write(ini_text({"Theirs": {"titel": "Theirs", "locatie": "/bin/true"}}))
        self.assertEqual(self.s.run("--file", theirs, "Theirs").returncode, 0)
        self.assertEqual(self.play([task("Site", "Site", "https://example.org/")])[:2], (1, 0))

        def exactly(*entries):
            lines = ["    - pindrel.menus.entries:", "        pindrel: \"{{ pindrel }}\"",
                     "        owner: team", "        entries:%s" % ("" if entries else " []")]
            for section, title, group in entries:
                lines += ["          - section: %s" % section, "            title: %s" % title,
                          "            location: /bin/true", "            group: %s" % group]
            return ("\n".join(lines) + "\n      register: result\n    - copy: {content: \"{{ "
                    "result | to_json }}\", dest: \"{{ results }}/team.json\"}\n"
                    "      check_mode: false\n      changed_when: false\n")

        two = exactly(("Editor", "Editor", "Tools"), ("Viewer", "Viewer", "Tools"))
        self.assertEqual(self.play([two])[:2], (1, 0))
        self.assertEqual(self.play([two])[:2], (0, 0))  # idempotent
        one = exactly(("Editor", "Code Editor", "Tools"))
        # Check mode predicts the run: the retitle and the removal, writing nothing.
        changed, failed, out = self.play([one], "--check", "--diff")
        self.assertEqual((changed, failed), (1, 0), out)
        self.assertEqual(self.result("team")["removed"], ["Viewer"])
        predicted = sorted((f["file"], f["action"]) for f in self.result("team")["files"])
        self.assertEqual(sorted(t for _, t in self.made()),
                         ["Editor", "Site", "Theirs", "Viewer"])
        self.assertEqual(self.play([one])[:2], (1, 0))
        self.assertEqual(sorted((f["file"], f["action"]) for f in self.result("team")["files"]),
                         predicted)
        self.assertEqual(sorted(t for _, t in self.made()), ["Code Editor", "Site", "Theirs"])
        self.assertEqual(self.play([exactly()])[:2], (1, 0))
        self.assertEqual(sorted(t for _, t in self.made()), ["Site", "Theirs"])
        # A section given twice is refused before anything is done.
        changed, failed, out = self.play([exactly(("A", "A", "G"), ("a", "B", "G"))])
        self.assertEqual((changed, failed), (0, 1), out)
        self.assertIn("the section a is given twice", out)

    def test_the_collection_passes_the_sanity_tests_that_run_offline(self):
        # Those that need no packages from the network (validate-modules, pylint, pep8, yamllint,
        # import and ansible-doc set up a virtual environment with pip: the first three are run
        # below with Debian's packages).
        tests = ["action-plugin-docs", "changelog", "compile", "empty-init",
                 "future-import-boilerplate", "ignores", "line-endings", "metaclass-boilerplate",
                 "no-assert", "no-basestring", "no-dict-iteritems", "no-get-exception",
                 "no-illegal-filenames", "no-main-display", "no-smart-quotes",
                 "no-unicode-literals", "replace-urlopen", "shebang", "symlinks",
                 "use-argspec-type-path", "use-compat-six"]
        copy = os.path.join(self.s.root, "ansible_collections")
        shutil.copytree(os.path.join(COLLECTIONS, "ansible_collections"), copy)
        result = subprocess.run(
            ["ansible-test", "sanity", "--python", "%d.%d" % sys.version_info[:2]] +
            [a for t in tests for a in ("--test", t)],
            cwd=os.path.join(copy, "pindrel", "menus"), capture_output=True, text=True,
            env=dict(os.environ, HOME=self.s.home), timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("ERROR", result.stdout + result.stderr)
        # The Python checks that ansible-test runs from pip, here from Debian's packages with its
        # settings: pep8 (pycodestyle) and pylint's errors and warnings.
        plugins = os.path.join(copy, "pindrel", "menus", "plugins")
        for command in (["pycodestyle", "--max-line-length=160", "--ignore=E402,W503,W504,E741",
                         plugins],
                        ["/usr/bin/python3", "-m", "pylint", "--disable=all", "--enable=E,W",
                         "--score=n", plugins]):
            result = subprocess.run(command, capture_output=True, text=True, timeout=600,
                                    env=dict(os.environ, HOME=self.s.home,
                                             PYTHONPATH=os.path.dirname(copy)))
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        # validate-modules, which ansible-test runs with voluptuous from pip, run as it runs it with
        # Debian's: every error it finds is one the collection's ignore file names.
        sanity = os.path.join(os.path.dirname(shutil.which("ansible-test")), "..", "lib",
                              "python3", "dist-packages", "ansible_test", "_util", "controller",
                              "sanity", "validate-modules")
        collection = os.path.join(copy, "pindrel", "menus")
        result = subprocess.run(
            ["/usr/bin/python3", os.path.join(sanity, "validate.py"), "--arg-spec", "--format",
             "json", "--collection", "ansible_collections/pindrel/menus", "--collection-version",
             "1.0.0", "plugins/modules"], cwd=collection, capture_output=True, text=True,
            timeout=600, env=dict(os.environ, HOME=self.s.home, ANSIBLE_COLLECTIONS_PATH=self.s.root,
                                  PYTHONPATH=sanity + os.pathsep + self.s.root))
        found = {(path, "validate-modules:" + e["code"])
                 for path, report in json.loads(result.stdout or "{}").items()
                 for e in report["errors"]}
        with open(os.path.join(collection, "tests", "sanity", "ignore-2.14.txt")) as f:
            ignored = {tuple(line.split("#")[0].split()) for line in f if line.strip()}
        self.assertTrue(found <= ignored, (found - ignored, result.stderr))
        self.assertIn(result.returncode, (0, 3), result.stderr)
        # And ansible-lint's production profile, the strictest.
        result = subprocess.run(
            ["ansible-lint", "--offline", "--nocolor", "--profile", "production"],
            cwd=os.path.join(copy, "pindrel", "menus"), capture_output=True, text=True,
            env=dict(os.environ, HOME=self.s.home), timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_the_collections_own_tests_pass(self):
        # Its unit tests of the argument handling, and its integration target run by ansible-test
        # against this pindrel, in the scratch HOME's menu.
        copy = os.path.join(self.s.root, "ansible_collections")
        shutil.copytree(os.path.join(COLLECTIONS, "ansible_collections"), copy)
        collection = os.path.join(copy, "pindrel", "menus")
        env = dict(os.environ, HOME=self.s.home, PYTHONPATH=self.s.root)
        units = [os.path.join(top, name)
                 for top, _, names in os.walk(os.path.join(collection, "tests", "unit"))
                 for name in names if name.startswith("test_") and name.endswith(".py")]
        self.assertTrue(units)
        for unit in sorted(units):
            result = subprocess.run(["/usr/bin/python3", unit], env=env, capture_output=True,
                                    text=True, timeout=300)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        menu = {k: v for k, v in self.s.env().items() if k == "HOME" or k.startswith("XDG_")}
        with open(os.path.join(collection, "tests", "integration", "integration_config.yml"),
                  "w") as f:
            json.dump({"pindrel": self.s.exe, "menu_environment": menu}, f)  # YAML too
        result = subprocess.run(
            ["ansible-test", "integration", "--python", "%d.%d" % sys.version_info[:2], "menus"],
            cwd=collection, env=env, capture_output=True, text=True, timeout=600)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"testhost\s*: ok=\d+\s+changed=\d+\s+unreachable=0\s+"
                         r"failed=0")
        self.assertEqual(self.made(), [(("Tools",), "Viewer")])

    def test_a_failure_fails_the_task_with_pindrels_line(self):
        changed, failed, out = self.play([task("Bad", "T", "/bin/true", "..\\\\..\\\\x")])
        self.assertEqual(failed, 1)
        self.assertIn("refused", out)

    def test_a_value_that_a_settings_line_would_change_is_refused(self):
        for title, why in (("'Quoted'", "is in quotes"), (" Blank", "begins or ends with a blank"),
                           ("x" * 255, "is longer than the 254 bytes")):
            with self.subTest(why=why):
                changed, failed, out = self.play([task("V", title, "/bin/true", "Tools")])
                self.assertEqual((changed, failed), (0, 1), out)
                self.assertIn("title " + why, out)
        self.assertEqual(self.made(), [])
        # The longest value that a line holds whole is made as it is.
        self.assertEqual(self.play([task("V", "x" * 254, "/bin/true", "Tools")])[:2], (1, 0))
        self.assertEqual(self.made(), [(("Tools",), "x" * 254)])

    def test_the_task_tells_what_pindrel_says_its_cause_and_its_warnings(self):
        # A settings file that is not there: the message names it, not only the link's refusal.
        missing = os.path.join(self.s.root, "missing.ini")
        failing = ("    - pindrel.menus.entry:\n        pindrel: \"{{ pindrel }}\"\n"
                   "        settings: \"%s\"\n        section: S\n" % missing)
        changed, failed, out = self.play([failing])
        self.assertEqual(failed, 1)
        self.assertRegex(out, r'"msg": "not found: \\"titel\\" in \[S\] of %s: there is no such '
                         r'file;.*refused: the link has no title; no link made"' % re.escape(missing))
        # A program that is not there yet: made, with pindrel's warning among the task's.
        changed, failed, _ = self.play([task("Later", "Later", "/opt/later/bin/tool", "Tools")])
        self.assertEqual((changed, failed), (1, 0))
        self.assertEqual(self.result("Later")["warnings"],
                         ['the program "/opt/later/bin/tool" does not exist yet; desktops hide '
                          'the link until it does'])

    def test_ansible_doc_shows_the_modules(self):
        for module, option in (("entry", "state"), ("entries", "owner"), ("entry_info", "owner")):
            run = subprocess.run(["ansible-doc", "pindrel.menus." + module], capture_output=True,
                                 text=True, timeout=120,
                                 env=dict(os.environ, ANSIBLE_COLLECTIONS_PATH=COLLECTIONS,
                                          ANSIBLE_HOME=os.path.join(self.s.root, "ansible")))
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("EXAMPLES", run.stdout)
            self.assertIn(option, run.stdout)


if __name__ == "__main__":
    use_build(sys.argv.pop(1))
    unittest.main(verbosity=2)
