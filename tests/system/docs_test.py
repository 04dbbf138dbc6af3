#!/usr/bin/python3
"""Every example that the project's documents show as a session runs as written and gives what
they show: the `console` blocks of the Markdown documents and the EXAMPLES of the manual page,
each in a scratch root of its own, with pindrel installed as the Debian package installs it
(`/usr/lib/pindrel`, `/usr/bin/pindrel`), the home `/home/me` and the checkout at `~/pindrel`.
The scratch root's path is taken out of what the commands print, so that their output reads as
the documents show it. HACKING's commands that run one test are checked to name a test.

A session is a block of `$ COMMAND` lines, each followed by what it prints (standard output and
error, as a terminal shows them); a line `…` stands for any lines. A command that goes on past its
line ends with `\\` (the next line after the shell's `> `), or holds a here-document, which ends at
its word. A command that fails is followed by `echo $?` and its status.

Usage: docs_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import glob
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

from scratch import system_config_copy, use_build

SOURCE = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
MARKDOWN = ["README.md", "HACKING.md", "docs/*.md",
            "ansible/ansible_collections/pindrel/menus/README.md"]
MANUAL = "docs/pindrel.1"
BIN = None


def markdown_sessions(path):
    """The `console` blocks of a Markdown file: [(first line's number, [lines])]."""
    sessions, block, start = [], None, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if block is None and line.strip() == "```console":
                block, start = [], number + 1
            elif block is not None and line.strip() == "```":
                sessions.append((start, block))
                block = None
            elif block is not None:
                block.append(line)
    return sessions


def roff_text(line):
    """A line of the manual page's source as man shows it."""
    for escape, text in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\"),
                         ("\\&", ""), ("\\(ti", "~")):
        line = line.replace(escape, text)
    return line


def manual_sessions(path):
    """The examples of the manual page: its `.EX` … `.EE` blocks."""
    sessions, block, start = [], None, 0
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line == ".EX":
                block, start = [], number + 1
            elif line == ".EE" and block is not None:
                sessions.append((start, block))
                block = None
            elif block is not None:
                block.append(roff_text(line))
    return sessions


def commands(lines):
    """[(command, [expected lines])] of a session's lines."""
    out, i = [], 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            raise ValueError("a session's line before its first command: %r" % lines[i])
        command = [lines[i][2:]]
        i += 1
        heredoc = re.search(r"<<-?\s*'?(\w+)'?", command[0])
        if heredoc:
            while i < len(lines) and lines[i] != heredoc[1]:
                command.append(lines[i])
                i += 1
            command.append(lines[i])
            i += 1
        while command[-1].endswith("\\"):  # the lines that go on, after the shell's "> "
            command.append(lines[i][2:] if lines[i].startswith("> ") else lines[i])
            i += 1
        expected = []
        while i < len(lines) and not lines[i].startswith("$ "):
            expected.append(lines[i])
            i += 1
        out.append(("\n".join(command), expected))
    return out


def matches(expected, got):
    """Whether `got` is `expected`, where a line "…" stands for any lines."""
    if not expected:
        return not got
    if expected[0] == "…":
        return any(matches(expected[1:], got[k:]) for k in range(len(got) + 1))
    return bool(got) and got[0].rstrip() == expected[0].rstrip() and matches(expected[1:], got[1:])


def at_terminal(command, state, env):
    """Runs `command` with sh where the session's last command left its folder and status (in
    `state`, which it updates), its output to a terminal as a user's is; (status, lines)."""
    leader, follower = pty.openpty()
    script = 'cd "$DOCS_FOLDER" && (exit %d)\n%s\nstatus=$?\npwd >"$DOCS_STATE"\nexit $status\n' % (
        state["status"], command)
    run = subprocess.Popen(["/bin/sh", "-c", script], env=dict(env, DOCS_FOLDER=state["folder"],
                                                              DOCS_STATE=state["file"]),
                           stdin=subprocess.DEVNULL, stdout=follower, stderr=follower,
                           start_new_session=True)
    os.close(follower)
    data = b""
    while True:
        ready, _, _ = select.select([leader], [], [], 300)
        if not ready:
            run.kill()
            break
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the terminal's other side closed
            break
        if not chunk:
            break
        data += chunk
    os.close(leader)
    state["status"] = run.wait(timeout=60)
    with open(state["file"]) as f:
        state["folder"] = f.read().strip() or state["folder"]
    text = data.decode("utf-8", "replace").replace("\r\n", "\n")
    return state["status"], text.splitlines()


def source_status():
    """What git sees changed in the checkout (nothing to compare outside a git checkout)."""
    run = subprocess.run(["git", "-C", SOURCE, "status", "--porcelain", "--untracked-files=all"],
                         capture_output=True, text=True)
    return run.stdout if run.returncode == 0 else ""


class Sessions(unittest.TestCase):
    def root(self):
        """A scratch root: pindrel installed as the Debian package has it, a home, the checkout."""
        root = tempfile.mkdtemp(prefix="pindrel-docs-")
        self.addCleanup(shutil.rmtree, root, True)
        lib = os.path.join(root, "usr", "lib", "pindrel")
        os.makedirs(lib)
        for name in ("pindrel", "libstkit432.so", "pindrel.ini"):
            shutil.copy2(os.path.join(BIN, name), lib)
        os.makedirs(os.path.join(root, "usr", "bin"))
        os.symlink("../lib/pindrel/pindrel", os.path.join(root, "usr", "bin", "pindrel"))
        home = os.path.join(root, "home", "me")
        os.makedirs(home)
        os.symlink(SOURCE, os.path.join(home, "pindrel"))
        # The system's MIME database, as far as the documents' examples name its types.
        os.makedirs(os.path.join(root, "usr", "share", "mime"))
        with open(os.path.join(root, "usr", "share", "mime", "globs2"), "w") as f:
            f.write("50:application/pdf:*.pdf\n50:text/plain:*.txt\n")
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "ANSIBLE_")) and k not in
               ("DISPLAY", "WAYLAND_DISPLAY", "LD_LIBRARY_PATH")}
        env.update(HOME=home, LC_ALL="C.UTF-8", TERM="dumb", COLUMNS="80",
                   PATH=os.path.join(root, "usr", "bin") + ":/usr/bin:/bin",
                   XDG_DATA_DIRS=os.path.join(root, "usr", "share"),
                   XDG_CONFIG_DIRS=system_config_copy(os.path.join(root, "etc", "xdg")),
                   # The sample script uses the program built already, not one it builds.
                   PINDREL=os.path.join(lib, "pindrel"),
                   ANSIBLE_HOME=os.path.join(root, "ansible"), ANSIBLE_NOCOLOR="1",
                   ANSIBLE_LOCAL_TEMP=os.path.join(root, "ansible", "tmp"))
        return root, home, env

    def test_every_session_shows_what_it_prints(self):
        """A document's sessions tell one story: they run in order, in one scratch root."""
        documents = []
        for pattern in MARKDOWN:
            for path in sorted(glob.glob(os.path.join(SOURCE, pattern))):
                documents.append((path, markdown_sessions(path)))
        documents.append((os.path.join(SOURCE, MANUAL),
                          manual_sessions(os.path.join(SOURCE, MANUAL))))
        self.assertGreater(sum(len(sessions) for _, sessions in documents), 5)
        checkout = source_status()
        for path, sessions in documents:
            if not sessions:
                continue
            with self.subTest(os.path.relpath(path, SOURCE)):
                root, home, env = self.root()
                state = {"folder": home, "status": 0, "file": os.path.join(root, "state")}
                for number, lines in sessions:
                    where = "%s:%d" % (os.path.relpath(path, SOURCE), number)
                    steps = commands(lines)
                    for k, (command, expected) in enumerate(steps):
                        status, got = at_terminal(command, state, env)
                        # A failure that the session does not show is a wrong example.
                        shown = k + 1 < len(steps) and steps[k + 1][0] == "echo $?"
                        self.assertTrue(status == 0 or shown, "%s: $ %s\nends with status %d:\n%s"
                                        % (where, command, status, "\n".join(got)))
                        got = [line.replace(root, "") for line in got]
                        while got and not got[-1].strip():  # blank lines at the end are not seen
                            got.pop()
                        while expected and not expected[-1].strip():
                            expected.pop()
                        self.assertTrue(matches(expected, got), "%s: $ %s\nshows:\n%s\nprints "
                                        "(status %d):\n%s" % (where, command, "\n".join(expected),
                                                               status, "\n".join(got)))
        # The sessions write in their home, never in the checkout they reach as ~/pindrel.
        self.assertEqual(source_status(), checkout)

    def test_help_names_every_option_of_the_manual(self):
        with open(os.path.join(SOURCE, MANUAL), encoding="utf-8") as f:
            synopsis = roff_text(f.read().split(".SH SYNOPSIS")[1].split(".SH")[0])
        options = set(re.findall(r"(?<![\w-])(--?[a-zA-Z][\w-]*)", synopsis))
        self.assertGreater(len(options), 12)
        root, home, env = self.root()
        run = subprocess.run(["pindrel", "--help"], cwd=home, env=env, capture_output=True,
                             text=True)
        self.assertEqual(run.returncode, 0)
        for option in sorted(options):
            self.assertRegex(run.stdout, r"(?<![\w-])%s(?![\w-])" % re.escape(option), option)

    def test_each_command_that_runs_one_test_names_one(self):
        """HACKING's commands for one test select at least one: a filter that selects nothing
        passes, and would not tell a reader that they mistyped it."""
        with open(os.path.join(SOURCE, "HACKING.md"), encoding="utf-8") as f:
            text = f.read()
        build = os.path.dirname(BIN)
        checked = 0
        for line in text.splitlines():
            if m := re.match(r"ctest --test-dir build (.*?-R (\S+).*?)\s+#", line):
                self.assertIn("--no-tests=error", m[1], line)
                run = subprocess.run(["ctest", "--test-dir", build, "-N", "-R", m[2]],
                                     capture_output=True, text=True)
                self.assertNotIn("Total Tests: 0", run.stdout, line)
            elif m := re.match(r"build/tests/unit_tests --gtest_filter='?([^' ]+)", line):
                run = subprocess.run([os.path.join(build, "tests", "unit_tests"),
                                      "--gtest_list_tests", "--gtest_filter=" + m[1]],
                                     capture_output=True, text=True)
                self.assertIn("\n  ", run.stdout, line)  # a test, below its suite
            elif m := re.match(r"/usr/bin/python3 (tests/system/\S+) build/bin ([A-Za-z]\S*)", line):
                run = subprocess.run(["/usr/bin/python3", "-c",
                                      "import sys, unittest; sys.path.insert(0, 'tests/system'); "
                                      "import functools, importlib; "
                                      "m = importlib.import_module(%r); "
                                      "n = %r; functools.reduce(getattr, n.split('.'), m); "
                                      "print(unittest.defaultTestLoader.loadTestsFromName(n, m)"
                                      ".countTestCases())"
                                      % (os.path.basename(m[1])[:-3], m[2])],
                                     cwd=SOURCE, capture_output=True, text=True)
                self.assertEqual(run.returncode, 0, line + "\n" + run.stderr)
                self.assertGreater(int(run.stdout.split()[-1]), 0, line)
            else:
                continue
            checked += 1
        self.assertGreaterEqual(checked, 3)


if __name__ == "__main__":
    BIN = os.path.abspath(sys.argv.pop(1))
    use_build(BIN)
    unittest.main()
