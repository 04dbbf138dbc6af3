#!/usr/bin/python3
"""Hostile environments, through the real pindrel: no home directory, no /proc, a program started
from a memory file, settings and toolkit files that are not what they seem, files that appear or
change while a run uses them, and a locale whose charset reads the path separator otherwise.

Sandboxes come from bubblewrap (a user without a password entry, a hidden /proc, a read-only root);
race windows are widened with strace's delay injection.

Usage: environment_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import itertools
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from scratch import (BUILT, Scratch, entry_name, label_names, menu_names, place_name, traced,
                     use_build, wait_in)

SECTION = {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}}


def run_while_changed(s, change, call, delay, *args):
    """Runs pindrel with `args`, its first `call` (a system call) on the settings file held back
    `delay` seconds by strace, and runs `change()` while it is held."""
    ini = os.path.join(s.app, "pindrel.ini")
    run = subprocess.Popen(
        ["strace", "-o", "/dev/null", "-P", ini, "-e", "trace=" + call,
         "-e", "inject=%s:delay_enter=%d:when=1" % (call, delay * 1000000), s.exe, *args],
        cwd=s.elsewhere, env=s.env(ASAN_OPTIONS="detect_leaks=0"), stdout=subprocess.PIPE,
        stderr=subprocess.PIPE)
    # Only the call that strace holds back stays: the others pass within a moment.
    wait_in(traced(run), call, held=0.3)
    change()
    out, err = run.communicate(timeout=120)
    return subprocess.CompletedProcess(run.args, run.returncode, out, err)


def lines(result):
    return result.stderr.decode("utf-8", "replace").splitlines()


def open_to_all(s):
    """Lets a sandbox user without a password entry (another uid) read and run the scratch."""
    for top, dirs, names in os.walk(s.root):
        for name in dirs + names:
            path = os.path.join(top, name)
            if not os.path.islink(path):
                os.chmod(path, 0o777)
    os.chmod(s.root, 0o777)


def sandboxed(s, options, *args, env=None):
    """Runs pindrel under bubblewrap with a read-only root and `options`."""
    command = ["bwrap", "--ro-bind", "/", "/", "--dev", "/dev", *options, s.exe, *args]
    return subprocess.run(command, cwd=s.elsewhere, env=env or s.env(), capture_output=True,
                          timeout=60)


class NoHome(unittest.TestCase):
    def test_without_a_home_directory_nothing_is_written_anywhere(self):
        # A run, a removal and a listing each say why, once.
        for home, args in itertools.product((None, "", "relative/home"),
                                            (["S"], ["--remove", "S"], ["--list"])):
            with self.subTest(home=home, args=args):
                s = Scratch(self, SECTION)
                open_to_all(s)
                env = {k: v for k, v in s.env().items() if k != "HOME"}
                if home is not None:
                    env["HOME"] = home
                # uid 4242 has no entry in the password database; the root is read-only, so that
                # a run that tries to write at "/" is seen failing to.
                result = sandboxed(s, ["--unshare-user", "--uid", "4242", "--gid", "4242",
                                       "--proc", "/proc", "--bind", s.root, s.root], *args,
                                   env=env)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(lines(result), [
                    "pindrel: cannot tell where the menus go: HOME is not set and the user has "
                    "no home directory; set HOME to it"])
                self.assertEqual(s.files(), [])

    @unittest.skipUnless(os.geteuid() == 0, "needs root")
    def test_root_makes_no_menu_in_another_users_home(self):
        # The menu folders root would make there would be root's, and the user could no longer
        # make the ones beside them.
        s = Scratch(self, SECTION)
        os.chown(s.home, 4242, 4242)
        for home, data in ((s.home, None), ("/root", os.path.join(s.home, "data"))):
            env = {"HOME": home} if data is None else {"HOME": home, "XDG_DATA_HOME": data}
            result = s.run("S", **env)
            self.assertEqual(result.returncode, 1, result.stderr)
            self.assertEqual(lines(result), [
                'pindrel: refused: "%s" belongs to another user (uid 4242), whose menu is not '
                "root's to make; run pindrel as that user, or give --system for every user's "
                "menu" % s.home])
            self.assertEqual(s.files(), [])


class OwnDirectory(unittest.TestCase):
    def test_without_proc_the_program_still_finds_its_directory(self):
        s = Scratch(self, SECTION)
        with open(s.exe, "rb") as f:
            if b"__asan_init" in f.read():
                # Its runtime reads its options and runs its leak check through /proc.
                self.skipTest("a sanitizer's runtime cannot work without /proc")
        result = sandboxed(s, ["--tmpfs", "/proc", "--bind", s.root, s.root], "S")
        self.assertEqual((result.returncode, lines(result)), (0, []))
        self.assertIn(".local/share/applications/" + entry_name("S"), s.files())

    def test_started_by_any_name_it_is_the_one_program(self):
        # Through a link to its folder or to itself, or by a relative name, it reads the same
        # settings, and records the same owner: that file's real path.
        s = Scratch(self, SECTION)
        os.symlink(s.app, os.path.join(s.root, "linked-app"))
        os.symlink(s.exe, os.path.join(s.elsewhere, "pindrel-link"))
        owner = os.path.realpath(os.path.join(s.app, "pindrel.ini"))
        entry = os.path.join(s.applications, entry_name("S"))
        for exe in (os.path.join(s.root, "linked-app", "pindrel"), "./pindrel-link",
                    "../app/./pindrel", "../linked-app/../app/pindrel", s.exe):
            with self.subTest(exe):
                if os.path.exists(entry):
                    os.unlink(entry)
                result = s.run("S", exe=exe)
                self.assertEqual((result.returncode, lines(result)), (0, []))
                with open(entry) as f:
                    self.assertIn("\nX-Pindrel-Owner=%s\n" % owner, f.read())

    def test_a_program_in_no_directory_reads_and_loads_nothing(self):
        # A memory file's name lies in no directory, even when it holds a '/'.
        for name in ("pindrel", "x/pindrel", "tmp/pindrel"):
            with self.subTest(name):
                s = Scratch(self, SECTION)
                fd = os.memfd_create(name)
                self.addCleanup(os.close, fd)
                with open(s.exe, "rb") as f:
                    os.write(fd, f.read())
                result = subprocess.run(
                    ["strace", "-f", "-o", os.path.join(s.root, "trace"), "-e", "trace=openat",
                     "/proc/self/fd/%d" % fd, "S"],
                    pass_fds=(fd,), cwd=s.elsewhere, env=s.env(ASAN_OPTIONS="detect_leaks=0"),
                    capture_output=True, timeout=60)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(len(lines(result)), 1, lines(result))
                self.assertRegex(lines(result)[0],
                                 r"^pindrel: cannot find the program's own directory.*memfd:" +
                                 re.escape(name))
                with open(os.path.join(s.root, "trace")) as f:
                    trace = f.read()
                self.assertNotIn("/pindrel.ini", trace)
                self.assertNotIn("/libstkit432.so", trace)
                self.assertNotIn("LD_LIBRARY", trace)
                self.assertEqual(s.files(), [])


class FilesThatAreNotWhatTheySeem(unittest.TestCase):
    def test_a_settings_file_that_is_no_plain_file_is_not_read(self):
        for kind in ("fifo", "/dev/zero", "/dev/urandom", "directory"):
            with self.subTest(kind=kind):
                s = Scratch(self, {})
                ini = os.path.join(s.app, "pindrel.ini")
                os.unlink(ini)
                if kind == "fifo":
                    os.mkfifo(ini)
                elif kind == "directory":
                    os.mkdir(ini)
                else:
                    os.symlink(kind, ini)
                result = s.run("S")  # times out where it would block or spin
                self.assertEqual(result.returncode, 2)
                self.assertEqual(lines(result)[:3], [
                    'pindrel: not found: "titel" in [S] of %s: it is not a plain file' % ini,
                    'pindrel: not found: "locatie"', 'pindrel: not found: "folder"'])
                # Every command that reads the settings: none waits.
                for args, status in ((["--list"], 2), (["--sections"], 2), (["--check", "S"], 2),
                                     (["--remove", "S"], 0), (["--file", ini, "--list"], 2)):
                    self.assertEqual(s.run(*args).returncode, status, args)
                self.assertEqual(s.files(), [])

    def test_a_fifo_put_in_place_as_the_settings_are_opened_is_not_waited_for(self):
        # What was opened is judged, not what the name was a moment before.
        s = Scratch(self, SECTION)
        ini = os.path.join(s.app, "pindrel.ini")
        fifo = os.path.join(s.root, "fifo")
        os.mkfifo(fifo)

        result = run_while_changed(s, lambda: os.rename(fifo, ini), "openat", 2.5, "--list")
        self.assertEqual(result.returncode, 2)
        self.assertEqual(lines(result), [
            "pindrel: cannot list the sections of %s: it is not a plain file" % ini])

    def test_a_toolkit_that_cannot_be_loaded_is_said_so(self):
        for kind in ("fifo", "text", "cut 1000", "cut 3000", "cut 100000"):
            with self.subTest(kind=kind):
                s = Scratch(self, SECTION)
                library = os.path.join(s.app, "libstkit432.so")
                with open(library, "rb") as f:
                    whole = f.read()
                os.unlink(library)
                if kind == "fifo":
                    os.mkfifo(library)
                else:
                    with open(library, "wb") as f:
                        if kind == "text":
                            f.write(b"not a library\n")
                        else:
                            f.write(whole[:int(kind.split()[1])])
                result = s.run("S")  # times out where it would block
                self.assertEqual(result.returncode, 3)  # not killed by a signal
                self.assertEqual(len(lines(result)), 1, lines(result))
                self.assertRegex(lines(result)[0],
                                 r"^pindrel: cannot load the setup toolkit .*libstkit432\.so: ")
                self.assertEqual(s.files(), [])


class RefusedLinks(unittest.TestCase):
    NAMES = {"directory": ".local/share/desktop-directories/" + label_names("S", 1)[0],
             "menu": ".config/menus/applications-merged/" + place_name("G", "T"),
             "desktop": ".local/share/applications/" + entry_name("S")}

    def test_a_link_refused_at_any_of_its_names_writes_none_of_its_files(self):
        for name, path in self.NAMES.items():
            for kind in ("foreign", "symlink"):
                with self.subTest(name=name, kind=kind):
                    s = Scratch(self, SECTION)
                    target = os.path.join(s.home, path)
                    os.makedirs(os.path.dirname(target))
                    if kind == "foreign":
                        with open(target, "w") as f:
                            f.write("[Desktop Entry]\nType=Application\nName=Someone Else\n"
                                    "Exec=true\n")
                    else:
                        os.symlink(os.path.join(s.root, "elsewhere", "x"), target)
                    result = s.run("S")
                    self.assertEqual(result.returncode, 1)
                    self.assertTrue(all("left alone" in l for l in lines(result)), lines(result))
                    made = [f for f in s.files() if f != path and not f.endswith("-merged")]
                    self.assertEqual(made, [])
                    self.assertEqual([e for e in s.entries() if e[0] == ("G",)], [])

    def test_a_file_that_appears_while_it_is_written_is_left_alone(self):
        s = Scratch(self, SECTION)
        directories = os.path.join(s.home, ".local/share/desktop-directories")
        target = os.path.join(directories, label_names("S", 1)[0])
        # The first rename (or link) of the run waits two seconds: the group's entry.
        run = subprocess.Popen(
            ["strace", "-f", "-o", "/dev/null", "-e", "trace=renameat,renameat2,linkat",
             "-e", "inject=renameat,renameat2,linkat:delay_enter=2000000:when=1", s.exe, "S"],
            cwd=s.elsewhere, env=s.env(ASAN_OPTIONS="detect_leaks=0"),
            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 30
        while not (os.path.isdir(directories) and
                   any(n.startswith(".pindrel-") for n in menu_names(directories))):
            self.assertLess(time.monotonic(), deadline, "no temporary file was written")
            time.sleep(0.005)
        with open(target, "w") as f:
            f.write("[Desktop Entry]\nType=Directory\nName=Someone Else\n")
        out, err = run.communicate(timeout=60)
        self.assertEqual(run.returncode, 1, err)
        self.assertIn('left alone: "%s" was not written by pindrel' % target, err.decode())
        with open(target) as f:
            self.assertIn("Someone Else", f.read())
        self.assertEqual([n for n in menu_names(directories) if n.startswith(".pindrel-")], [])


class ChangesDuringARun(unittest.TestCase):
    def test_the_lookups_of_a_run_see_one_version_of_the_settings(self):
        first = b"[S]\ntitel=AAAA\nlocatie=/bin/true\nfolder=GA\n"
        second = b"[S]\ntitel=BBBB\nlocatie=/bin/echo\nfolder=GB\n"
        self.assertEqual(len(first), len(second))

        # In place, same size and time: what a file system with one-second times shows.
        def same_size_and_time(ini, before):
            with open(ini, "r+b") as f:
                f.write(second)
            os.utime(ini, ns=(before.st_atime_ns, before.st_mtime_ns))

        # In place, of another size.
        def other_size(ini, before):
            with open(ini, "wb") as f:
                f.write(second + b"icoon=x\n")

        # Replaced by a rename, as editors save.
        def renamed(ini, before):
            with open(ini + ".new", "wb") as f:
                f.write(second)
            os.rename(ini + ".new", ini)

        # A short section is kept whole, a long one by the values the run reads.
        pad = b"pad=" + b"p" * 100000 + b"\n"
        versions = {False: (first, second), True: (first + pad, second + pad)}
        for change, long in itertools.product((same_size_and_time, other_size, renamed),
                                              (False, True)):
            with self.subTest(change.__name__, long=long):
                first, second = versions[long]
                s = Scratch(self, first)
                ini = os.path.join(s.app, "pindrel.ini")
                before = os.stat(ini)
                # The run's read of the settings file, once it has opened it, waits three
                # seconds.
                result = run_while_changed(s, lambda: change(ini, before), "pread64", 3, "S")
                self.assertEqual((result.returncode, lines(result)), (0, []))
                made = [f for f in s.files() if f.endswith((".desktop", ".menu"))]
                self.assertIn(made, ([".config/menus/applications-merged/" + place_name(g, t),
                                      ".local/share/applications/" + entry_name("S")]
                                     for g, t in (("GA", "AAAA"), ("GB", "BBBB"))))
                with open(os.path.join(s.home, made[1]), "rb") as f:
                    text = f.read()
                exec_line = re.search(rb"^Exec=(.*)$", text, re.M).group(1)
                self.assertIn(b"/bin/true" if b"\nName=AAAA\n" in text else b"/bin/echo",
                              exec_line)
                self.assertIn(b"\nX-Pindrel-Folder=GA\n" if b"\nName=AAAA\n" in text else
                              b"\nX-Pindrel-Folder=GB\n", text)

    def test_a_process_that_keeps_the_toolkit_loaded_sees_what_changed_between_its_calls(self):
        # One process makes the same link twice (tests/probe/toolkit_host.cc); between the calls
        # its files are removed, or changed in place, behind it: the second call makes them again.
        def removed(path):
            os.unlink(path)

        def changed(path):  # the same size, at once
            with open(path, "r+b") as f:
                text = f.read()
                f.seek(0)
                f.write(text.replace(b"Tools", b"Toolz").replace(b"Edit", b"Edjt"))

        for change in (removed, changed):
            with self.subTest(change.__name__):
                s = Scratch(self, SECTION)
                with subprocess.Popen([BUILT["toolkit_host"], s.app + "/libstkit432.so", "Tools",
                                       "Edit", "/bin/true"], env=s.env(ASAN_OPTIONS="detect_leaks=0"),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE) as host:
                    host.stdin.write(b"\n")
                    host.stdin.flush()
                    self.assertEqual(host.stdout.readline(), b"made\n")
                    made = s.contents()
                    for name in made:
                        change(os.path.join(s.home, name))
                    out, _ = host.communicate(b"\n", timeout=60)
                self.assertEqual((host.returncode, out, s.contents()), (0, b"made\n", made))

    def test_temporary_files_of_a_killed_run_are_removed_by_the_next(self):
        s = Scratch(self, SECTION)

        # Killed as it puts its first file in place: the group's temporary file stays.
        subprocess.run(["strace", "-o", "/dev/null", "-e", "trace=renameat2",
                        "-e", "inject=renameat2:signal=SIGKILL:when=1", s.exe, "S"],
                       cwd=s.elsewhere, env=s.env(ASAN_OPTIONS="detect_leaks=0"),
                       capture_output=True, timeout=60)
        # Left by that run, and another user's file of the same shape that must stay.
        left = [f for f in s.files() if "/.pindrel-" in f]
        self.assertTrue(left)
        unrelated = os.path.join(s.directories, ".pindrel-notours.tmp")
        with open(unrelated, "w") as f:
            f.write("x")
        result = s.run("S")
        self.assertEqual((result.returncode, lines(result)), (0, []))
        self.assertEqual([f for f in s.files() if "/.pindrel-" in f],
                         [os.path.relpath(unrelated, s.home)])


class HugeSettings(unittest.TestCase):
    JUNK = 80 << 20  # bytes of one section's text, kept on disk as a hole

    def peak_memory(self, s, *args):
        """Runs pindrel with `args`; its status, stderr lines and peak resident memory in KiB."""
        child = subprocess.Popen([s.exe, *args], cwd=s.elsewhere, env=s.env(),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        err = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        return child.returncode, err.decode("utf-8", "replace").splitlines(), usage.ru_maxrss

    def test_memory_stays_bounded_whatever_a_section_holds(self):
        keys = b"titel=T\nlocatie=/bin/true\n"
        # What fills the section: NUL bytes, one line that starts with '[' and never closes, one
        # plain line; before the keys and after them.
        shapes = {"nul bytes": b"", "an open bracket line": b"[", "a plain line": b"x="}
        for shape, start in shapes.items():
            for keys_first in (True, False):
                with self.subTest(shape=shape, keys_first=keys_first):
                    s = Scratch(self, b"")
                    ini = os.path.join(s.app, "pindrel.ini")
                    with open(ini, "wb") as f:
                        f.write(b"[Other]\ntitel=O\n[S]\n" + (keys if keys_first else b""))
                        f.write(start)
                        f.truncate(f.tell() + self.JUNK)
                        f.seek(0, os.SEEK_END)
                        f.write(b"\n" + (b"" if keys_first else keys) + b"[Last]\ntitel=L\n")
                    small = Scratch(self, b"[S]\n" + keys)
                    # No group in the section: the run also tells why, from a second reading.
                    for args in (["S"], ["--check", "S"], ["--list"], ["--sections"]):
                        status, err, peak = self.peak_memory(s, *args)
                        _, _, small_peak = self.peak_memory(small, *args)
                        self.assertLess(peak - small_peak, 24 << 10, (args, err))
                        self.assertIn(status, (0, 1), (args, err))
                        if args == ["S"]:
                            self.assertEqual(len(err), 1, err)
                            self.assertRegex(err[0], r'"folder" in \[S\] of .*: no such key$')
                        if args == ["--sections"]:
                            self.assertEqual(status, 0, err)


class Charsets(unittest.TestCase):
    def make_locale(self, language, charset, name):
        """A folder for LOCPATH that holds the locale `name` of `language` in `charset`."""
        locales = tempfile.mkdtemp(prefix="pindrel-locale-")
        self.addCleanup(shutil.rmtree, locales, True)
        subprocess.run(["localedef", "-c", "--no-warnings=ascii", "-i", language, "-f", charset,
                        os.path.join(locales, name)], capture_output=True)
        if not os.path.isdir(os.path.join(locales, name)):
            self.fail("localedef cannot make a %s locale here" % charset)
        return locales

    def test_folder_names_split_at_the_separator_byte_in_shift_jis(self):
        locales = self.make_locale("ja_JP", "SHIFT_JIS", "ja_JP.SJIS")
        # "\x95\x5c" is one character (U+8868), whose second byte is the separator's byte.
        ini = b"[S]\ntitel=T\nlocatie=/bin/true\nfolder=\x95\x5c\\Text\\Sub\n"
        s = Scratch(self, ini)
        result = s.run("S", LOCPATH=locales, LC_ALL="ja_JP.SJIS")
        self.assertEqual((result.returncode, lines(result)), (0, []))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("\u8868", "Text", "Sub"), "T")])

    def test_a_home_in_the_locales_charset_is_text_in_the_json_and_the_check(self):
        locales = self.make_locale("fr_FR", "ISO-8859-1", "fr_FR.ISO-8859-1")
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        home = os.path.join(s.root.encode(), b"h\xe9")  # "hé" in Latin-1
        os.mkdir(home)
        env = dict(LOCPATH=locales, LC_ALL="fr_FR.ISO-8859-1", HOME=os.fsdecode(home))
        document = json.loads(s.run("--json", "S", **env).stdout)
        self.assertEqual(document["status"], 0)
        want = os.path.join(s.root, "h\u00e9")
        self.assertTrue(document["files"])
        for f in document["files"]:
            self.assertTrue(f["file"].startswith(want + "/"), f["file"])
        checked = s.run("--check", "S", **env).stdout.decode("latin-1")
        self.assertIn("unchanged: " + want + "/", checked)

    def test_the_separators_the_program_adds_are_bytes_in_every_charset(self):
        # In JOHAB the byte 0x5C is the won sign and U+005C has no byte of its own: the link
        # folder's prefix still leads into the Programs folder, making no stray group.
        locales = self.make_locale("ko_KR", "JOHAB", "ko_KR.JOHAB")
        s = Scratch(self, b"[S]\ntitel=T\nlocatie=/bin/true\nfolder=Tools\\Text\n")
        result = s.run("S", LOCPATH=locales, LC_ALL="ko_KR.JOHAB")
        self.assertEqual((result.returncode, lines(result)), (0, []))
        self.assertEqual([(p, t) for p, t, _ in s.entries()], [(("Tools", "Text"), "T")])
        self.assertEqual(sorted(menu_names(s.directories)), label_names("S", 2))


if __name__ == "__main__":
    use_build(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
