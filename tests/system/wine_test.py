#!/usr/bin/python3
"""The Windows build under Wine: the real pindrel.exe and STKIT432.DLL with a pindrel.ini beside
them, started from another directory in a scratch WINEPREFIX and HOME; the shortcuts read back with
lnkinfo, an independent reader of the format, and the box found under Xvfb.

Usage: wine_test.py WINDOWS_BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import json
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

import display
from display import wait_for

BUILT = None
SCRATCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scratch.py")
WINE_PREFIX = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                           "wine-prefix")
PREFIX = HOME = None
USER = None


def wine_env(**extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    # Wine's own menu builder would copy the shortcuts into the real desktop's menus.
    env.update(WINEPREFIX=PREFIX, HOME=HOME, WINEDEBUG="-all", LC_ALL="C.UTF-8",
               WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d")
    env.update(extra)
    return env


def setUpModule():
    global PREFIX, HOME, USER
    # Each program here runs as from Explorer or a script, with no terminal: Wine gives a console
    # program started from a terminal a console on it, which the windowed program would attach to.
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    os.close(null)
    root = tempfile.mkdtemp(prefix="pindrel-wine-")
    unittest.addModuleCleanup(shutil.rmtree, root, True)
    PREFIX, HOME = os.path.join(root, "prefix"), os.path.join(root, "home")
    os.makedirs(HOME)
    subprocess.run([WINE_PREFIX], env=wine_env(), timeout=900, check=True)
    USER = os.listdir(os.path.join(PREFIX, "drive_c", "users"))
    USER = [u for u in USER if u != "Public"][0]


def programs():
    return os.path.join(PREFIX, "drive_c", "users", USER, "AppData", "Roaming", "Microsoft",
                        "Windows", "Start Menu", "Programs")


def machine():
    """The processor that the build under test is for, as MinGW names it."""
    with open(os.path.join(BUILT, "pindrel.exe"), "rb") as f:
        image = f.read(4096)
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    return {0x8664: "x86_64", 0x14C: "i686"}[struct.unpack_from("<H", image, pe + 4)[0]]


def unwarned(result):
    """A run's status and what it said beyond the warnings for targets that are not there yet."""
    said = [line for line in result.stderr.split(b"\n")
            if line and b"does not exist yet; the shortcut starts it" not in line]
    return result.returncode, b"\n".join(said)


def lnkinfo(path):
    """The fields that lnkinfo reads from the shortcut at `path`."""
    out = subprocess.run(["lnkinfo", path], capture_output=True, text=True, check=True).stdout
    fields = {}
    for line in out.splitlines():
        m = re.match(r"\t(Local path|Working directory|Command line arguments|Description|Icon location)"
                     r"\s*: ?(.*)$", line)
        if m:
            fields[m.group(1)] = m.group(2)
    return fields


class App:
    """A program folder with pindrel.exe, STKIT432.DLL and a pindrel.ini."""

    def __init__(self, test, ini, name="app", library=True):
        self.root = tempfile.mkdtemp(prefix="pindrel-wine-app-")
        test.addCleanup(shutil.rmtree, self.root, True)
        self.dir = os.path.join(self.root, name)
        self.elsewhere = os.path.join(self.root, "elsewhere")
        os.makedirs(self.dir)
        os.makedirs(self.elsewhere)
        shutil.copy2(os.path.join(BUILT, "pindrel.exe"), self.dir)
        if library:
            shutil.copy2(os.path.join(BUILT, "STKIT432.DLL"), self.dir)
        with open(os.path.join(self.dir, "pindrel.ini"), "wb") as f:
            f.write(ini.replace("\n", "\r\n").encode("cp1252"))
        shutil.rmtree(programs(), ignore_errors=True)
        os.makedirs(programs())

    def run(self, *args, **extra):
        return subprocess.run(["wine", os.path.join(self.dir, "pindrel.exe"), *args],
                              cwd=self.elsewhere, env=wine_env(**extra), capture_output=True,
                              timeout=120)

    def links(self):
        found = []
        for top, _, names in os.walk(programs()):
            found += [os.path.relpath(os.path.join(top, n), programs()) for n in names]
        return sorted(found)


SECTIONS = """[My App]
titel=My Editor
locatie=C:\\windows\\notepad.exe
folder=Tools\\Text

[Later]
titel=Not Yet
locatie=C:\\Program Files\\Later\\app.exe
folder=Later

[No Title]
locatie=C:\\windows\\notepad.exe
folder=G

[Bad Title]
titel=a:b
locatie=C:\\windows\\notepad.exe

[Device]
titel=CON
locatie=C:\\windows\\notepad.exe

[Out]
titel=T
locatie=C:\\windows\\notepad.exe
folder=..\\..\\..\\Windows

[Site]
titel=Handbook
locatie=https://example.org/handbook?a=1&b=2
folder=Links

[Root]
titel=In The Root
locatie=C:\\tool.exe
folder=Places

[Bare]
titel=By Name
locatie=notepad.exe
folder=Places

[Long]
titel=%s
locatie=C:\\windows\\notepad.exe
folder=%s\\%s
""" % ("t" * 60, "a" * 100, "b" * 100)


class Links(unittest.TestCase):
    def test_makes_the_group_folders_and_the_shortcut(self):
        app = App(self, SECTIONS)
        # The same section, named two ways on the command line: as two words and as one.
        for args in (["My", "App"], ["My App"]):
            result = app.run(*args)
            self.assertEqual((result.returncode, result.stderr), (0, b""), args)
            self.assertEqual(app.links(), [os.path.join("Tools", "Text", "My Editor.lnk")])
        info = lnkinfo(os.path.join(programs(), "Tools", "Text", "My Editor.lnk"))
        self.assertEqual(info["Local path"], "C:\\windows\\notepad.exe")
        self.assertEqual(info["Working directory"], "C:\\windows")
        self.assertEqual(info.get("Command line arguments", ""), "")

    def test_program_path_with_blanks_and_a_target_not_there_yet(self):
        app = App(self, SECTIONS, name="Program Files")
        result = app.run("Later")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"does not exist yet; the shortcut starts it once it does", result.stderr)
        info = lnkinfo(os.path.join(programs(), "Later", "Not Yet.lnk"))
        self.assertEqual(info["Local path"], "C:\\Program Files\\Later\\app.exe")
        self.assertEqual(info["Working directory"], "C:\\Program Files\\Later")

    def test_a_target_with_arguments_or_slashes_starts_as_explorer_starts_it(self):
        app = App(self, "[A]\ntitel=With Args\nlocatie=C:\\windows\\notepad.exe C:\\windows\\win.ini\n"
                  "[Q]\ntitel=Quoted\nlocatie=\"C:\\windows\\notepad.exe\" C:\\windows\\win.ini\n"
                  "[S]\ntitel=Slashes\nlocatie=C:/windows/notepad.exe\n"
                  "[M]\ntitel=Missing\nlocatie=C:\\nowhere\\app.exe\n")
        for section in "AQS":
            result = app.run(section)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn(b"warning", result.stderr)
        for title in ("With Args", "Quoted"):
            fields = lnkinfo(os.path.join(programs(), title + ".lnk"))
            self.assertEqual(fields["Local path"].lower(), "c:\\windows\\notepad.exe", title)
            self.assertEqual(fields["Command line arguments"].lower(), "c:\\windows\\win.ini", title)
        self.assertEqual(lnkinfo(os.path.join(programs(), "Slashes.lnk"))["Local path"].lower(),
                         "c:\\windows\\notepad.exe")
        result = app.run("M")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b'warning: the target "C:\\nowhere\\app.exe" does not exist yet', result.stderr)

    def test_a_relative_target_is_taken_from_the_settings_folder(self):
        app = App(self, "[R]\ntitel=Read Me\nlocatie=readme.txt\nfolder=G\n"
                  "[T]\ntitel=Setup\nlocatie=tool\\setup.exe /S\nfolder=G\n")
        os.makedirs(os.path.join(app.dir, "tool"))
        for name in ("readme.txt", "tool/setup.exe"):
            open(os.path.join(app.dir, name), "w").close()
        folder = "Z:" + app.dir.replace("/", "\\")
        for section in "RT":
            result = app.run(section)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertNotIn(b"pindrel:", result.stderr)
        readme = lnkinfo(os.path.join(programs(), "G", "Read Me.lnk"))
        self.assertEqual(readme["Local path"].lower(), (folder + "\\readme.txt").lower())
        setup = lnkinfo(os.path.join(programs(), "G", "Setup.lnk"))
        self.assertEqual(setup["Local path"].lower(), (folder + "\\tool\\setup.exe").lower())
        self.assertEqual(setup["Command line arguments"], "/S")
        self.assertEqual(app.run("--list").stdout.count(b"] installed"), 2)

    def test_refusals(self):
        app = App(self, SECTIONS)
        # A title not found is the settings' fault (2); the others are the toolkit's refusals (1).
        for section, says, status in (("No Title", "has no title", 2),
                                      ("Bad Title", "cannot name a file on Windows", 1),
                                      ("Device", "it is a device name", 1),
                                      ("Out", "leads out of the Programs folder", 1)):
            with self.subTest(section=section):
                result = app.run(section)
                err = result.stderr.decode()
                self.assertEqual(result.returncode, status)
                self.assertIn(says, err)
                self.assertEqual([f for f in app.links() if f.endswith(".lnk")], [])

    def test_missing_section_gives_three_messages_without_a_display(self):
        app = App(self, SECTIONS)
        result = app.run("Absent")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(len(lines), 4, lines)
        self.assert_absent_section(lines[:3])
        self.assertEqual(lines[3], "pindrel: refused: the link has no title; no link made")
        self.assertEqual(result.returncode, 2)

    def assert_absent_section(self, lines):
        self.assertRegex(lines[0], r'^pindrel: not found: "titel" in \[Absent\] of .*\\pindrel\.ini: '
                                   r'no such section \(the file has \d+ sections\)$')
        self.assertEqual(lines[1:], ['pindrel: not found: "locatie"', 'pindrel: not found: "folder"'])

    def test_with_wines_menu_builder_the_link_reaches_the_desktop_menu(self):
        app = App(self, SECTIONS)
        xdg = os.path.join(app.root, "xdg")
        env = dict(XDG_DATA_HOME=os.path.join(xdg, "data"),
                   XDG_CONFIG_HOME=os.path.join(xdg, "config"),
                   WINEDLLOVERRIDES="mscoree=d;mshtml=d")  # the menu builder on, as by default
        result = app.run("My App", **env)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        subprocess.run(["wineserver", "-w"], env=wine_env(), timeout=120)
        entry = os.path.join(xdg, "data", "applications", "wine", "Programs", "Tools", "Text",
                             "My Editor.desktop")
        self.assertTrue(os.path.exists(entry), "Wine's menu builder made no entry")
        subprocess.run(["desktop-file-validate", entry], check=True)
        menu_env = dict(os.environ, HOME=HOME, XDG_DATA_DIRS=os.path.join(xdg, "none"),
                        XDG_CONFIG_DIRS="/etc/xdg", XDG_MENU_PREFIX="gnome-", **env)
        dump = subprocess.run([sys.executable, SCRATCH, "--dump-menu"], env=menu_env,
                              capture_output=True, check=True, timeout=60)
        self.assertIn('{"menu": "Text", "items": [{"entry": "My Editor"', dump.stdout.decode())
        # An Internet shortcut reaches it too: it is saved through the shell's object.
        result = app.run("Site", **env)
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        subprocess.run(["wineserver", "-w"], env=wine_env(), timeout=120)
        site = os.path.join(xdg, "data", "applications", "wine", "Programs", "Links",
                            "Handbook.desktop")
        self.assertTrue(os.path.exists(site), "Wine's menu builder made no entry for the address")
        with open(os.path.join(programs(), "Links", "Handbook.url"), "rb") as f:
            self.assertIn(b"URL=https://example.org/handbook?a=1&b=2", f.read())

    def test_an_address_makes_an_internet_shortcut(self):
        app = App(self, SECTIONS)
        for _ in range(2):  # made, then replaced
            result = app.run("Site")
            self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(app.links(), [os.path.join("Links", "Handbook.url")])
        with open(os.path.join(programs(), "Links", "Handbook.url"), "rb") as f:
            text = f.read().decode("cp1252")
        self.assertTrue(text.startswith(
            "[InternetShortcut]\r\nURL=https://example.org/handbook?a=1&b=2\r\n"), text)
        # One that pindrel did not write stays.
        with open(os.path.join(programs(), "Links", "Handbook.url"), "w") as f:
            f.write("[InternetShortcut]\r\nURL=https://elsewhere.example/\r\n")
        result = app.run("Site")
        self.assertEqual(result.returncode, 1)
        self.assertIn("was not written by pindrel", result.stderr.decode())

    def test_icoon_sets_the_icon_of_a_shortcut_and_of_an_internet_shortcut(self):
        app = App(self, "[Ico]\ntitel=Ico\nlocatie=C:\\windows\\notepad.exe\n"
                        "icoon=C:\\windows\\system32\\shell32.dll,3\nfolder=Icons\n"
                        "[Web]\ntitel=Web\nlocatie=https://example.org/\nicoon=C:\\web.ico\nfolder=Icons\n"
                        "[Plain]\ntitel=Plain\nlocatie=C:\\windows\\notepad.exe\nfolder=Icons\n")
        for section in ("Ico", "Web", "Plain"):
            result = app.run(section)
            self.assertEqual((result.returncode, result.stderr), (0, b""), section)
        self.assertEqual(lnkinfo(os.path.join(programs(), "Icons", "Ico.lnk"))["Icon location"],
                         "C:\\windows\\system32\\shell32.dll")
        self.assertNotIn("Icon location", lnkinfo(os.path.join(programs(), "Icons", "Plain.lnk")))
        with open(os.path.join(programs(), "Icons", "Web.url"), "rb") as f:
            self.assertIn(b"\r\nIconFile=C:\\web.ico\r\nIconIndex=0\r\n", f.read())

    def test_an_icon_index_that_no_int_holds_is_refused(self):
        # Refused before anything is written, for a shortcut and an Internet shortcut alike; the
        # largest index and the smallest are taken.
        app = App(self, "".join(
            "[%s]\ntitel=%s\nlocatie=%s\nicoon=C:\\x.dll,%s\nfolder=Icons\n" % (name, name, where, index)
            for name, where, index in (("Big", "C:\\windows\\notepad.exe", "99999999999"),
                                       ("Web", "https://example.org/", "-2147483649"),
                                       ("Max", "C:\\windows\\notepad.exe", "2147483647"),
                                       ("Min", "C:\\windows\\notepad.exe", "-2147483648"))))
        for section in ("Big", "Web"):
            result = app.run(section)
            said = result.stderr.decode().splitlines()
            self.assertEqual((result.returncode, len(said)), (1, 1), said)
            self.assertIn("names an icon index of more than 2147483647", said[0])
        self.assertEqual(app.links(), [])
        for section in ("Max", "Min"):
            self.assertEqual(app.run(section).returncode, 0, section)
        self.assertEqual(len(app.links()), 2)

    def test_the_working_directory_of_a_drive_root_and_of_a_bare_name(self):
        app = App(self, SECTIONS)
        for section in ("Root", "Bare"):
            self.assertEqual(unwarned(app.run(section)), (0, b""), section)
        places = os.path.join(programs(), "Places")
        self.assertEqual(lnkinfo(os.path.join(places, "In The Root.lnk"))["Working directory"],
                         "C:\\")
        self.assertEqual(lnkinfo(os.path.join(places, "By Name.lnk"))["Working directory"].lower(),
                         "c:\\windows\\system32")

    def test_a_description_arguments_and_a_working_folder(self):
        app = App(self, "[D]\ntitel=Notes\nlocatie=C:\\windows\\notepad.exe /a\nfolder=Tools\n"
                  "omschrijving=Writes notes\nargumenten=/b \"C:\\my notes\\today.txt\"\n"
                  "werkmap=C:\\users\nterminal=ja\ntrefwoorden=notes\n")
        self.assertEqual(unwarned(app.run("D")), (0, b""))
        info = lnkinfo(os.path.join(programs(), "Tools", "Notes.lnk"))
        self.assertEqual((info["Description"], info["Command line arguments"],
                          info["Working directory"]),
                         ("Writes notes", '/a /b "C:\\my notes\\today.txt"', "C:\\users"))
        listed = json.loads(app.run("--list", "--json").stdout)
        self.assertEqual([e["state"] for e in listed["sections"]], ["installed"])

    def test_environment_variables_in_a_location_lead_where_they_lead_now(self):
        app = App(self, "[E]\ntitel=Env\nlocatie=%windir%\\notepad.exe /p\nfolder=G\n")
        check = app.run("--check", "E").stdout.decode()
        self.assertIn('would run: "C:\\windows\\notepad.exe" /p in "C:\\windows"', check)
        self.assertEqual(unwarned(app.run("E")), (0, b""))
        info = lnkinfo(os.path.join(programs(), "G", "Env.lnk"))
        self.assertEqual((info["Local path"].lower(), info["Working directory"].lower(),
                          info["Command line arguments"]),
                         ("c:\\windows\\notepad.exe", "c:\\windows", "/p"))
        listed = json.loads(app.run("--list", "--json").stdout)["sections"]
        self.assertEqual([(e["location"], e["state"]) for e in listed],
                         [("%windir%\\notepad.exe /p", "installed")])

    def test_a_path_longer_than_windows_opens_is_refused(self):
        app = App(self, SECTIONS)
        result = app.run("Long")
        self.assertEqual(result.returncode, 1)
        self.assertIn("more than Windows' 259", result.stderr.decode())
        self.assertEqual(app.links(), [])

    def test_the_shipped_sample_runs_clean(self):
        with open(os.path.join(BUILT, "pindrel.ini"), "rb") as f:
            shipped = f.read()
        # Windows' line ends, which every Notepad shows as lines.
        self.assertEqual(shipped.count(b"\n"), shipped.count(b"\r\n"))
        with open(os.path.join(BUILT, "pindrel.ini"), encoding="cp1252") as f:
            app = App(self, f.read().replace("\r\n", "\n"))
        for section in ("Sample", "Read Me", "Web Site"):
            result = app.run(section)
            self.assertEqual((result.returncode, result.stderr), (0, b""), section)
        self.assertEqual(app.links(), [
            os.path.join("Pindrel Samples", "Links", "freedesktop.org.url"),
            os.path.join("Pindrel Samples", "Notepad.lnk"),
            os.path.join("Pindrel Samples", "Windows settings file.lnk")])

    def test_a_file_not_written_by_pindrel_is_left_alone(self):
        app = App(self, SECTIONS)
        os.makedirs(os.path.join(programs(), "Tools", "Text"))
        theirs = os.path.join(programs(), "Tools", "Text", "My Editor.lnk")
        with open(theirs, "wb") as f:
            f.write(b"not a shortcut of ours")
        result = app.run("My App")
        self.assertEqual(result.returncode, 1)
        self.assertIn("left alone", result.stderr.decode())
        with open(theirs, "rb") as f:
            self.assertEqual(f.read(), b"not a shortcut of ours")


MANAGED = """[Ed]
titel=My Editor
locatie=C:\\windows\\notepad.exe
folder=Tools\\Text

[Site]
titel=Handbook
locatie=https://example.org/handbook
folder=Tools
"""


def common_programs():
    return os.path.join(PREFIX, "drive_c", "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs")


def tree(top):
    """Every folder and file below `top`, relative to it."""
    found = []
    for path, dirs, names in os.walk(top):
        found += [os.path.relpath(os.path.join(path, n), top) for n in dirs + names]
    return sorted(found)


class ConsoleTwin(unittest.TestCase):
    def test_cmd_runs_the_console_twin_waits_for_it_and_gets_its_status(self):
        app = App(self, SECTIONS)
        shutil.copy2(os.path.join(BUILT, "pindrel.com"), app.dir)
        # Typed as "pindrel" in the program's folder: cmd takes the .com, whose lines reach the
        # console and whose status is cmd's.
        for command, status, says in (("pindrel --version", 0, b"pindrel 0."),
                                      ("pindrel Absent", 2, b'not found: "titel"')):
            run = subprocess.run(["wine", "cmd", "/c", command], cwd=app.dir, env=wine_env(),
                                 capture_output=True, timeout=120)
            self.assertEqual(run.returncode, status, command)
            self.assertIn(says, run.stdout + run.stderr, command)
        # Its help is written for Windows.
        run = subprocess.run(["wine", "cmd", "/c", "pindrel /?"], cwd=app.dir, env=wine_env(),
                             capture_output=True, timeout=120)
        self.assertEqual(run.returncode, 0)
        self.assertIn(b"%ERRORLEVEL%", run.stdout)
        self.assertIn(b"settings: Z:" + app.dir.replace("/", "\\").encode() + b"\\pindrel.ini",
                      run.stdout)
        for linux in (b"pindrel(1)", b"~/.local", b"/etc/xdg", b"standard input"):
            self.assertNotIn(linux, run.stdout)


    def test_started_through_a_symbolic_link_it_reads_what_lies_beside_its_own_file(self):
        # As winget's Links folder or mklink starts it: the settings and the toolkit are found
        # beside the program's own file, not beside the link.
        app = App(self, SECTIONS)
        shutil.copy2(os.path.join(BUILT, "pindrel.com"), app.dir)
        links = os.path.join(app.root, "Links")
        os.makedirs(links)
        for name in ("pindrel.com", "pindrel.exe"):
            os.symlink(os.path.join(app.dir, name), os.path.join(links, name))
        run = subprocess.run(["wine", "cmd", "/c", "pindrel My App"], cwd=links, env=wine_env(),
                             capture_output=True, timeout=120)
        self.assertEqual((run.returncode, run.stderr), (0, b""), run.stdout)
        self.assertEqual(app.links(), [os.path.join("Tools", "Text", "My Editor.lnk")])


    def test_an_install_folder_and_a_settings_file_outside_the_code_page(self):
        # Under C:\Users\Ζωή on a code page 1252 machine: the settings are opened by
        # their wide path.
        app = App(self, SECTIONS)
        user = os.path.join(PREFIX, "drive_c", "users", "Ζωή")
        self.addCleanup(shutil.rmtree, user, True)
        app.dir = shutil.copytree(app.dir, os.path.join(user, "Apps", "pindrel"))
        self.assertEqual(unwarned(app.run("My App")), (0, b""))
        self.assertEqual(app.links(), [os.path.join("Tools", "Text", "My Editor.lnk")])
        folder = os.path.join(app.root, "Ρυθμίσεις")
        os.makedirs(folder)
        mine = os.path.join(folder, "mine.ini")
        for name, data in (("ANSI", b"[Mine]\r\ntitel=Mine\r\nfolder=G\r\n"
                                    b"locatie=C:\\windows\\notepad.exe\r\n"),
                           ("UTF-8", "[Mine]\r\ntitel=M\u00eene\r\nfolder=G\r\n"
                                     "locatie=C:\\windows\\notepad.exe\r\n".encode("utf-8"))):
            with self.subTest(encoding=name):
                with open(mine, "wb") as f:
                    f.write(data)
                result = app.run("--file", mine, "Mine")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertIn("[Mine] installed", app.run("--file", mine, "--list").stdout.decode())
                self.assertIn(os.path.join("Tools", "Text", "My Editor.lnk"), app.links())
                self.assertEqual(len(app.links()), 2)


class Encodings(unittest.TestCase):
    def test_utf8_and_utf16_settings_keep_every_character(self):
        # As Notepad saves: UTF-8 with a byte order mark or without one, and UTF-16.
        text = ("[Latin]\r\ntitel=Cr\u00e8me br\u00fbl\u00e9e\r\nlocatie=C:\\windows\\notepad.exe\r\n"
                "folder=\u00c9t\u00e9\r\n[\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac]\r\n"
                "titel=\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac\r\n"
                "locatie=C:\\windows\\notepad.exe\r\n")
        for name, data in (("utf-8", text.encode("utf-8")),
                           ("utf-8 with its mark", b"\xef\xbb\xbf" + text.encode("utf-8")),
                           ("utf-16", b"\xff\xfe" + text.encode("utf-16-le"))):
            with self.subTest(encoding=name):
                app = App(self, "")
                with open(os.path.join(app.dir, "pindrel.ini"), "wb") as f:
                    f.write(data)
                result = app.run("Latin")
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(app.links(), [os.path.join("\u00c9t\u00e9", "Cr\u00e8me br\u00fbl\u00e9e.lnk")])
                # A title that the code page (1252 here) cannot hold, in a section found by its
                # Greek name: the shortcut is named in Unicode.
                greek = "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac"
                result = app.run(greek)
                self.assertEqual(result.returncode, 0, result.stderr)  # it names no folder
                self.assertEqual(app.links(), sorted([
                    os.path.join("\u00c9t\u00e9", "Cr\u00e8me br\u00fbl\u00e9e.lnk"), greek + ".lnk"]))
                listed = app.run("--list").stdout.decode()
                self.assertIn("[Latin] installed", listed)
                self.assertIn("[%s] installed" % greek, listed)
                result = app.run("--remove", greek)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(len(app.links()), 1)

    def test_a_title_and_group_in_any_script_are_made_and_start(self):
        title, group = "\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac \U0001F680", "\u65e5\u672c\u8a9e"
        app = App(self, "")
        with open(os.path.join(app.dir, "pindrel.ini"), "wb") as f:
            f.write(("[Rocket]\r\ntitel=%s\r\nfolder=%s\r\n"
                     "locatie=C:\\windows\\system32\\cmd.exe\r\n"
                     "argumenten=/c mkdir C:\\started\r\n" % (title, group)).encode("utf-8"))
        result = app.run("Rocket")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        link = os.path.join(programs(), group, title + ".lnk")
        self.assertEqual(app.links(), [os.path.join(group, title + ".lnk")])
        subprocess.run(["wine", "start", "/wait", "/unix", link], env=wine_env(),
                       capture_output=True, timeout=120)
        started = os.path.join(PREFIX, "drive_c", "started")
        self.addCleanup(shutil.rmtree, started, True)
        self.assertTrue(os.path.isdir(started))
        self.assertIn("[Rocket] installed", app.run("--list").stdout.decode())

    def test_characters_beyond_the_basic_plane_and_utf16_values_are_read_whole(self):
        rocket = "R\U0001F680"
        text = ("[%s]\r\ntitel=Rocket\r\nlocatie=C:\\windows\\notepad.exe\r\nfolder=G\r\n"
                "[Long]\r\ntitel=%s\r\nlocatie=C:\\windows\\notepad.exe\r\n"
                % (rocket, "\u00e9" * 300))
        for name, data in (("utf-8", text.encode("utf-8")),
                           ("utf-16", b"\xff\xfe" + text.encode("utf-16-le"))):
            with self.subTest(encoding=name):
                app = App(self, "")
                with open(os.path.join(app.dir, "pindrel.ini"), "wb") as f:
                    f.write(data)
                result = app.run(rocket)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertEqual(app.links(), [os.path.join("G", "Rocket.lnk")])
                # kernel32 hands on 254 characters of a UTF-16 file's value, as many bytes of
                # any other's.
                values = json.loads(app.run("--check", "--json", "Long").stdout)["values"]
                self.assertEqual(values["titel"], "\u00e9" * (254 if name == "utf-16" else 127))

    def test_each_stream_is_in_one_encoding(self):
        # The program's lines and the toolkit's alike, in UTF-8 when sent to a file or a pipe,
        # from settings in the ANSI code page; paths as Windows shows them.
        app = App(self, "[Caf\u00e9]\ntitel=Cr\u00e8me\nlocatie=C:\\windows\\notepad.exe\nfolder=\u00c9t\u00e9\n")
        result = app.run("--check", "Caf\u00e9")
        self.assertEqual(result.returncode, 0, result.stderr)
        out = result.stdout.decode("utf-8")  # strict: a byte of code page 1252 fails it
        self.assertIn("settings: Z:%s\\pindrel.ini [Caf\u00e9]" % app.dir.replace("/", "\\"), out)
        self.assertIn("titel = Cr\u00e8me", out)
        self.assertIn("\\Programs\\\u00c9t\u00e9\\Cr\u00e8me.lnk", out)
        result = app.run("Ab\u00e9sent")
        self.assertIn('not found: "titel" in [Ab\u00e9sent] of Z:%s\\pindrel.ini'
                      % app.dir.replace("/", "\\"), result.stderr.decode("utf-8"))

    def test_a_console_shows_every_character_and_start_wait_gets_the_status(self):
        # A batch file in a console (a pseudo-terminal's, as a user's cmd window): pindrel.exe
        # started with "start /wait" writes into the console it attaches to, as wide text, and
        # its status is cmd's.
        app = App(self, "[Latin]\ntitel=Cr\u00e8me\nlocatie=C:\\windows\\notepad.exe\nfolder=G\n")
        exe = "Z:" + os.path.join(app.dir, "pindrel.exe").replace("/", "\\")
        batch = os.path.join(app.dir, "steps.bat")
        with open(batch, "w", newline="\r\n") as f:
            f.write("@echo off\n")
            for args in ("--version", "--check Latin", "Absent"):
                f.write("start /wait %s %s\necho status=%%ERRORLEVEL%%\n" % (exe, args))
        command = "wine cmd /c " + shlex.quote("Z:" + batch.replace("/", "\\"))
        # A Wine server started inside the pseudo-terminal would give its console to the console
        # programs of later tests: it goes with this test.
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=wine_env(), timeout=60)
        run = subprocess.run(["script", "-qec", command, "/dev/null"], cwd=app.dir,
                             env=wine_env(), capture_output=True, stdin=subprocess.DEVNULL,
                             timeout=120)
        seen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", b"", run.stdout)
        seen = seen.replace(b"\r", b"").replace(b"\n", b"").decode("utf-8")
        self.assertEqual(re.findall(r"status=(\d)", seen), ["0", "0", "2"], seen)
        self.assertRegex(seen, r"pindrel 0\.\d+\.\d+status=0")
        self.assertIn("titel = Cr\u00e8me", seen)
        self.assertIn('not found: "titel" in [Absent]', seen)


class CommandLines(unittest.TestCase):
    def test_the_words_of_the_command_line_name_the_section(self):
        app = App(self, SECTIONS + "\n[Read Me]\ntitel=Read\nlocatie=C:\\windows\\notepad.exe\n")
        windows = lambda path: "Z:" + path.replace("/", "\\")
        # cmd leaves the blank before a redirection in the command line: no part of the name.
        subprocess.run(["wine", "cmd", "/c", "%s Site >> %s 2>&1" % (
            windows(os.path.join(app.dir, "pindrel.exe")),
            windows(os.path.join(app.elsewhere, "log.txt")))],
            cwd=app.elsewhere, env=wine_env(), capture_output=True, timeout=120)
        wait_for(lambda: os.path.join("Links", "Handbook.url") in app.links())
        listed = json.loads(app.run("--list", "--json").stdout)
        self.assertEqual({e["section"]: e["state"] for e in listed["sections"]}["Site"],
                         "installed")
        self.assertEqual(listed["orphans"], [])
        # Quotes group words; the words are joined with one blank, as on other systems.
        self.assertEqual(app.run("Read Me").returncode, 0)
        self.assertIn("Read.lnk", app.links())
        # /? is the help; a relative --file is read from the current folder.
        result = app.run("/?")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"usage: pindrel", result.stdout)
        # README.txt, which /? sends readers to, names every option that /? names.
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                               "resources", "windows", "README.txt"), encoding="utf-8") as f:
            readme = f.read()
        for option in set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", result.stdout.decode())):
            self.assertRegex(readme, r"(?<![\w-])%s(?![\w-])" % option, option)
        with open(os.path.join(app.elsewhere, "other.ini"), "wb") as f:
            f.write(b"[Other]\r\ntitel=From Here\r\nlocatie=C:\\windows\\notepad.exe\r\n")
        result = app.run("--file", "other.ini", "Other")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("From Here.lnk", app.links())


    def test_a_section_named_by_the_whole_command_line_as_cmd_passes_it(self):
        app = App(self, '[Two  Blanks]\ntitel=Two\nlocatie=C:\\windows\\notepad.exe\n'
                  '[Say "Hi"]\ntitel=Hi\nlocatie=C:\\windows\\notepad.exe\n'
                  '[Say Hi]\ntitel=Joined\nlocatie=C:\\windows\\notepad.exe\n'
                  '[Read Me]\ntitel=Read\nlocatie=C:\\windows\\notepad.exe\n')
        shutil.copy2(os.path.join(BUILT, "pindrel.com"), app.dir)
        # The lines as typed (in a batch file: a command line from here would be quoted again):
        # the whole of one when a section has that name, else its words joined (quotes grouping,
        # the blank before a redirection dropped).
        batch = os.path.join(app.dir, "steps.bat")
        with open(batch, "w", newline="\r\n") as f:
            f.write("@echo off\n")
            for line in ('pindrel Two  Blanks', 'pindrel Say "Hi"', 'pindrel "Read Me" > out.txt'):
                f.write("%s\necho status=%%ERRORLEVEL%%\n" % line)
        run = subprocess.run(["wine", "cmd", "/c", "steps.bat"], cwd=app.dir, env=wine_env(),
                             capture_output=True, timeout=120)
        self.assertEqual(re.findall(rb"status=(\d)", run.stdout), [b"0"] * 3, run)
        self.assertEqual(app.links(), ["Hi.lnk", "Read.lnk", "Two.lnk"])


class Manage(unittest.TestCase):
    def listed(self, app, *args):
        result = app.run("--list", "--json", *args)
        self.assertEqual(result.returncode, 0, result.stderr)
        return json.loads(result.stdout)

    def states(self, app, *args):
        return {e["section"]: e["state"] for e in self.listed(app, *args)["sections"]}

    def test_install_change_list_and_remove(self):
        app = App(self, MANAGED)
        before = tree(programs())
        self.assertEqual(self.states(app), {"Ed": "not installed", "Site": "not installed"})
        result = app.run("--check", "Ed")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertIn("would write: ", result.stdout.decode())
        self.assertIn('would run: "C:\\windows\\notepad.exe" in "C:\\windows"',
                      result.stdout.decode())
        self.assertEqual(tree(programs()), before)
        for section in ("Ed", "Site"):
            self.assertEqual(app.run(section).returncode, 0)
        self.assertEqual(self.states(app), {"Ed": "installed", "Site": "installed"})
        # The record is in a block of pindrel's own that the shell does not show: no description,
        # and no arguments stored when there are none.
        info = lnkinfo(os.path.join(programs(), "Tools", "Text", "My Editor.lnk"))
        self.assertEqual((info.get("Description"), info.get("Command line arguments")),
                         (None, None))
        self.assertEqual(info["Local path"], "C:\\windows\\notepad.exe")

        with open(os.path.join(app.dir, "pindrel.ini"), "wb") as f:
            f.write(MANAGED.replace("Tools\\Text", "Tools\\Code").replace("\n", "\r\n")
                    .encode("cp1252"))
        self.assertEqual(self.states(app), {"Ed": "changed", "Site": "installed"})
        self.assertEqual(app.run("Ed").returncode, 0)
        self.assertEqual(self.states(app), {"Ed": "installed", "Site": "installed"})
        self.assertEqual([f for f in app.links()], [os.path.join("Tools", "Code", "My Editor.lnk"),
                                                    os.path.join("Tools", "Handbook.url")])

        # Tools stays while the address uses it; then nothing of either is left.
        self.assertEqual(app.run("--remove", "Ed").returncode, 0)
        self.assertEqual(app.links(), [os.path.join("Tools", "Handbook.url")])
        self.assertNotIn(os.path.join("Tools", "Code"), tree(programs()))
        self.assertEqual(app.run("--remove", "Site").returncode, 0)
        self.assertEqual(tree(programs()), before)
        result = app.run("--remove", "Site")
        self.assertEqual(result.returncode, 0)
        self.assertIn("nothing to remove", result.stdout.decode())

    def test_an_orphan_is_listed_and_removed_by_its_command(self):
        app = App(self, MANAGED)
        app.run("Ed")
        with open(os.path.join(app.dir, "pindrel.ini"), "wb") as f:
            f.write(b"[Other]\r\ntitel=x\r\n")
        orphans = self.listed(app)["orphans"]
        self.assertEqual([(o["section"], o["title"], o["group"], o["location"]) for o in orphans],
                         [("Ed", "My Editor", "Tools\\Text", "C:\\windows\\notepad.exe")])
        self.assertEqual(orphans[0]["remove"], ["pindrel", "--remove", "--", "Ed"])
        self.assertIn("remove it with: pindrel --remove -- Ed", app.run("--list").stdout.decode())
        self.assertEqual(app.run(*orphans[0]["remove"][1:]).returncode, 0)
        self.assertEqual(app.links(), [])

    def test_two_settings_files_keep_to_their_own_links(self):
        app = App(self, MANAGED)
        other = os.path.join(app.elsewhere, "other.ini")
        with open(other, "wb") as f:
            f.write((MANAGED + "\n[Theirs]\ntitel=Their Editor\nlocatie=C:\\windows\\notepad.exe\n")
                    .replace("\n", "\r\n").encode("cp1252"))
        for section in ("Ed", "Site"):
            self.assertEqual(app.run(section).returncode, 0)
        made = app.links()
        # The same sections from another file: the links are the first file's, for both kinds.
        for section in ("Ed", "Site"):
            for args in (("--file", other, section), ("--file", other, "--remove", section)):
                result = app.run(*args)
                self.assertEqual(result.returncode, 1, args)
                self.assertIn("that \"Z:%s\\pindrel.ini\" made; to change or remove it, give "
                              "that owner" % app.dir.replace("/", "\\"), result.stderr.decode())
        self.assertEqual(app.links(), made)
        self.assertEqual(app.run("--file", other, "Theirs").returncode, 0)
        # Each file's orphans are its own; every owner's are listed with the owner to give.
        self.assertEqual(self.listed(app)["orphans"], [])
        self.assertEqual(self.states(app, "--file", other)["Ed"], "changed")
        (theirs,) = self.listed(app, "--all-owners")["orphans"]
        self.assertEqual(theirs["owner"], "Z:" + other.replace("/", "\\"))
        self.assertEqual(theirs["remove"][1:3], ["--owner", theirs["owner"]])
        self.assertEqual(app.run(*theirs["remove"][1:]).returncode, 0)
        self.assertEqual(app.links(), made)

    def test_sections_outside_the_code_page_keep_their_links_apart(self):
        app = App(self, "")
        with open(os.path.join(app.dir, "pindrel.ini"), "wb") as f:
            f.write("[\u03a81]\r\ntitel=Psi\r\nlocatie=C:\\windows\\notepad.exe\r\n"
                    "[\u03a11]\r\ntitel=Rho\r\nlocatie=C:\\windows\\notepad.exe\r\n"
                    .encode("utf-8"))
        for section in ("\u03a81", "\u03a11"):
            self.assertEqual(app.run(section).returncode, 0)
        self.assertEqual(app.links(), ["Psi.lnk", "Rho.lnk"])
        listed = self.listed(app)
        self.assertEqual({e["section"]: e["state"] for e in listed["sections"]},
                         {"\u03a81": "installed", "\u03a11": "installed"})
        self.assertEqual(listed["orphans"], [])
        self.assertEqual(app.run("--remove", "\u03a81").returncode, 0)
        self.assertEqual(app.links(), ["Rho.lnk"])

    def test_links_and_folders_not_pindrels_stay(self):
        app = App(self, MANAGED + "\n[Boot]\ntitel=At Start\nlocatie=C:\\windows\\notepad.exe\n"
                  "folder=StartUp\n")
        app.run("Ed")
        theirs = os.path.join(programs(), "Tools", "Text", "Theirs.lnk")
        shutil.copy2(os.path.join(programs(), "Tools", "Text", "My Editor.lnk"), theirs)
        # Made like pindrel's but not by it: their own description.
        with open(theirs, "rb") as f:
            data = f.read()
        with open(theirs, "wb") as f:
            f.write(data.replace(b"Made by pindrel", b"Made by someone"))
        self.assertEqual(app.run("--remove", "Ed").returncode, 0)
        self.assertEqual(app.links(), [os.path.join("Tools", "Text", "Theirs.lnk")])
        # The shell's own StartUp folder stays, empty.
        self.assertEqual(app.run("Boot").returncode, 0)
        self.assertEqual(app.run("--remove", "Boot").returncode, 0)
        self.assertTrue(os.path.isdir(os.path.join(programs(), "StartUp")))

    def test_every_users_start_menu(self):
        app = App(self, MANAGED)
        shutil.rmtree(os.path.join(common_programs(), "Tools"), ignore_errors=True)
        result = app.run("--system", "Ed")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(app.links(), [])
        self.assertTrue(os.path.exists(os.path.join(common_programs(), "Tools", "Text",
                                                    "My Editor.lnk")))
        self.assertEqual(self.states(app, "--system")["Ed"], "installed")
        self.assertEqual(self.states(app)["Ed"], "not installed")
        self.assertEqual(app.run("--system", "--remove", "Ed").returncode, 0)
        self.assertFalse(os.path.exists(os.path.join(common_programs(), "Tools")))


class Toolkit(unittest.TestCase):
    def test_missing_library(self):
        app = App(self, SECTIONS, library=False)
        result = app.run("My App")
        lines = result.stderr.decode().splitlines()
        self.assertEqual(result.returncode, 3)
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("cannot load the setup toolkit", lines[0])
        self.assertIn("STKIT432.DLL", lines[0])

    @unittest.skipUnless(os.environ.get("PINDREL_COMPARE_WITH"), "no other build to take from")
    def test_a_library_of_the_other_bitness_is_said_so(self):
        app = App(self, SECTIONS, library=False)
        shutil.copy2(os.path.join(os.environ["PINDREL_COMPARE_WITH"], "STKIT432.DLL"), app.dir)
        result = app.run("My App")
        self.assertEqual(result.returncode, 3)
        bits = {"x86_64": "64", "i686": "32"}[machine()]
        self.assertIn("it is no library for this pindrel, which is %s-bit: put the STKIT432.DLL "
                      "of the same download beside it" % bits, result.stderr.decode())
        self.assertNotIn("%1", result.stderr.decode())

    def test_missing_function(self):
        app = App(self, SECTIONS, library=False)
        stub = os.path.join(app.root, "stub.c")
        with open(stub, "w") as f:
            f.write("__declspec(dllexport) int fCreateShellFolder(const char* g) { return 1; }\n")
        subprocess.run([machine() + "-w64-mingw32-gcc", "-shared", "-o",
                        os.path.join(app.dir, "STKIT432.DLL"), stub], check=True)
        result = app.run("My App")
        self.assertEqual(result.returncode, 3)
        self.assertIn("lacks fCreateShellLink", result.stderr.decode())


class Box(unittest.TestCase):
    def test_each_box_waits_until_it_is_closed(self):
        screen = start_display(self)
        app = App(self, SECTIONS)
        env = dict(DISPLAY=screen)
        run = subprocess.Popen(["wine", os.path.join(app.dir, "pindrel.exe"), "Absent"],
                               cwd=app.elsewhere, env=wine_env(**env), stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
        self.addCleanup(run.kill)
        seen = []
        for _ in range(3):
            window, text = wait_for(lambda: box_showing(screen, "not found"), 60, seen_of(run))
            self.assertNotIn(window, seen)
            self.assertIn("OK", text)
            time.sleep(1)
            self.assertIsNone(run.poll(), "the run went on while the box was open")
            seen.append(window)
            close(screen, window)
        _, err = run.communicate(timeout=60)
        self.assertEqual(len(set(seen)), 3)
        # The boxes say only "not found"; standard error says what and where.
        lines = err.decode().splitlines()
        self.assertEqual(len(lines), 4, lines)
        Links.assert_absent_section(self, lines[:3])
        self.assertEqual(lines[3], "pindrel: refused: the link has no title; no link made")
        self.assertEqual(run.returncode, 2)


@unittest.skipUnless(os.environ.get("PINDREL_COMPARE_WITH"), "no other build to compare with")
class BothBuilds(unittest.TestCase):
    def test_the_other_build_makes_the_same_shortcuts(self):
        # Two levels, Latin-1 names, a path with blanks, an address; and three "not found" lines.
        ini = SECTIONS + "\n[Caf\u00e9]\ntitel=Cr\u00e8me br\u00fbl\u00e9e\nlocatie=C:\\windows\\notepad.exe\n" \
            "folder=\u00c9t\u00e9\\Men\u00fc\n"
        made = []
        for built in (BUILT, os.path.abspath(os.environ["PINDREL_COMPARE_WITH"])):
            app = App(self, ini)
            for name in ("pindrel.exe", "STKIT432.DLL"):
                shutil.copy2(os.path.join(built, name), app.dir)
            for section in ("My App", "Later", "Site", "Caf\u00e9"):
                self.assertEqual(unwarned(app.run(section)), (0, b""), (built, section))
            absent = app.run("Absent")
            self.assertEqual(absent.returncode, 2)
            files = {}
            for name in app.links():
                path = os.path.join(programs(), name)
                with open(path, "rb") as f:
                    # The owner each records is its own settings file.
                    data = f.read().replace(os.path.basename(app.root).encode(), b"APP")
                files[name] = (lnkinfo(path) if name.endswith(".lnk") else data,
                               data[data.find(b"Made by pindrel"):] if name.endswith(".lnk")
                               else None)
            made.append((files, absent.stderr.decode().replace(os.path.basename(app.root), "APP")
                         .splitlines()))
        self.assertEqual(made[0], made[1])
        self.assertEqual(sorted(made[0][0]), sorted([
            os.path.join("Tools", "Text", "My Editor.lnk"), os.path.join("Later", "Not Yet.lnk"),
            os.path.join("Links", "Handbook.url"),
            os.path.join("\u00c9t\u00e9", "Men\u00fc", "Cr\u00e8me br\u00fbl\u00e9e.lnk")]))
        self.assertEqual(len(made[0][1]), 4)


class WindowedProgram(unittest.TestCase):
    def test_the_program_is_a_windows_program(self):
        with open(os.path.join(BUILT, "pindrel.exe"), "rb") as f:
            image = f.read(4096)
        pe = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[pe:pe + 4], b"PE\0\0")
        self.assertEqual(struct.unpack_from("<H", image, pe + 24 + 68)[0], 2)  # the GUI subsystem

    def test_started_with_no_one_reading_its_lines_it_shows_them_in_one_box(self):
        screen = start_display(self)
        app = App(self, SECTIONS)
        # (arguments, words the box shows, status): a refusal on standard error, the version on
        # standard output.
        for args, words, status in ((["Out"], ("Programs folder", "leads out of"), 1),
                                    (["--version"], ("pindrel", ".1.0"), 0)):
            with self.subTest(args=args):
                # start /wait gives the program no standard handles and no console, as Explorer
                # does.
                run = subprocess.Popen(["wine", "start", "/wait", "/unix",
                                        os.path.join(app.dir, "pindrel.exe"), *args],
                                       cwd=app.elsewhere, env=wine_env(DISPLAY=screen),
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.addCleanup(run.kill)
                window, text = wait_for(lambda: box_showing(screen, words[0]), 60, seen_of(run))
                self.assertIn(words[1], text)
                # No console window beside it: the box is the program's only window.
                visible = display.xdotool(screen, "search", "--onlyvisible", "--name",
                                          ".").stdout.split()
                self.assertEqual(visible, [window])
                close(screen, window)
                out, err = run.communicate(timeout=60)
                self.assertEqual((run.returncode, out, err), (status, b"", b""))
                self.assertEqual(boxes(screen), [])

    def test_with_no_argument_no_box_or_json_it_ends_with_no_box(self):
        # Started as a task or an installer starts it, which nobody watches: no box waits for OK.
        screen = start_display(self)
        app = App(self, SECTIONS)
        # A run that made its link, with a warning (its program is not there yet), shows none
        # either.
        for args, status in (([], 0), (["--no-box", "Out"], 1), (["--json", "Out"], 1),
                             (["--no-box", "Missing"], 2), (["Later"], 0)):
            with self.subTest(args=args):
                run = subprocess.run(
                    ["wine", "start", "/wait", "/unix", os.path.join(app.dir, "pindrel.exe"), *args],
                    cwd=app.elsewhere, env=wine_env(DISPLAY=screen), capture_output=True,
                    timeout=120)  # a box would wait for its OK
                self.assertEqual((run.returncode, run.stdout, run.stderr), (status, b"", b""))
                self.assertEqual(boxes(screen), [])
        self.assertEqual(app.links(), [os.path.join("Later", "Not Yet.lnk")])

    def test_a_detached_start_with_a_log_ends_at_once_with_its_lines_there(self):
        # Started with no console and no standard handles, as a scheduled task, a Run key or an
        # installer's custom action starts it: with --no-box nothing waits, and --log keeps the
        # lines, the toolkit's too.
        screen = start_display(self)
        app = App(self, SECTIONS)
        shutil.copy2(os.path.join(BUILT, "pindrel.com"), app.dir)
        log = os.path.join(app.elsewhere, "pindrel.log")
        for program in ("pindrel.exe", "pindrel.com"):
            with self.subTest(program=program):
                run = subprocess.run(
                    ["wine", "start", "/wait", "/unix", os.path.join(app.dir, program), "--no-box",
                     "--log", log, "Missing"],
                    cwd=app.elsewhere, env=wine_env(DISPLAY=screen), capture_output=True,
                    timeout=120)  # a box would wait for its OK
                self.assertEqual((run.returncode, run.stdout, run.stderr), (2, b"", b""))
                self.assertEqual(boxes(screen), [])
                with open(log, "rb") as f:
                    lines = f.read().decode().splitlines()
                os.remove(log)
                self.assertEqual([line.split(": ")[1] for line in lines],
                                 ["not found", "not found", "not found", "refused"])

    def test_where_nobody_can_see_a_box_none_is_shown(self):
        # In a window station without a display, as a service's or session 0's, a box would wait
        # for an OK that nobody can give: the lines go to standard error, or the log.
        screen = start_display(self)
        app = App(self, SECTIONS)
        hidden = os.path.join(BUILT, "..", "tests", "hidden_station.exe")
        log = os.path.join(app.elsewhere, "pindrel.log")
        run = subprocess.run(["wine", hidden, os.path.join(app.dir, "pindrel.exe"), "--log", log,
                              "Missing"], cwd=app.elsewhere, env=wine_env(DISPLAY=screen),
                             capture_output=True, timeout=120)
        self.assertEqual(run.returncode, 2, run.stderr)
        with open(log, "rb") as f:
            self.assertEqual(f.read().decode().count("not found"), 3)
        self.assertEqual(boxes(screen), [])

    def test_lines_past_the_pipe_are_kept_and_scroll(self):
        # A list of 2,000 sections, some 200 KB of lines: more than the pipe holds, and more than
        # a box shows.
        screen = start_display(self)
        app = App(self, "".join("[S%d]\ntitel=T%d\nlocatie=C:\\windows\\notepad.exe\n" % (i, i)
                                for i in range(2000)))
        run = subprocess.Popen(["wine", "start", "/wait", "/unix",
                                os.path.join(app.dir, "pindrel.exe"), "--list"],
                               cwd=app.elsewhere, env=wine_env(DISPLAY=screen),
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.addCleanup(run.kill)
        window, text = wait_for(lambda: box_showing(screen, "not installed"), 90, seen_of(run))
        geometry = dict(re.findall(r"(\w+)=(\d+)", display.xdotool(
            screen, "getwindowgeometry", "--shell", window).stdout))
        self.assertLessEqual(int(geometry["HEIGHT"]), 600)  # the screen's: its OK button on it
        self.assertIn("OK", text)
        close(screen, window)
        out, err = run.communicate(timeout=60)
        self.assertEqual((run.returncode, out, err), (0, b"", b""))


def start_display(test):
    return display.start(test.addCleanup, lambda: subprocess.run(["wineserver", "-k"],
                                                                 env=wine_env(), timeout=60))


def boxes(screen):
    return display.boxes(screen)


def box_showing(screen, words):
    """The id and the text of the one box on the screen, once it shows `words`. Read twice:
    Wine draws the focused button in a dotted frame that hides its label unless the grey is
    thresholded away."""
    found = boxes(screen)
    text = display.read_text(screen, found[0], (None, "60%")) if len(found) == 1 else ""
    box_showing.last = "%d window(s) titled pindrel, read as %r" % (len(found), text)
    return (found[0], text) if words in text else None


def seen_of(run):
    """What a wait for a box of `run` saw last, for its failure message: with what the run wrote,
    when it has ended."""
    def seen():
        said = getattr(box_showing, "last", "nothing")
        if run.poll() is None:
            return said
        out, err = run.communicate(timeout=30)
        return said + "; the run had ended with status %d, writing %r and %r" % (
            run.returncode, out, err)
    return seen


def close(screen, window):
    """Presses Enter for the box until it is gone. A press that comes before the box listens is
    lost, and one sent while an earlier one is still on its way can close the next box: so press
    once, then give the box ten seconds to go (a loaded machine may take several) before pressing
    again."""
    for _ in range(6):
        display.xdotool(screen, "key", "--window", window, "Return")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if window not in boxes(screen):
                return
            time.sleep(0.1)
    raise AssertionError("the box did not close")


if __name__ == "__main__":
    BUILT = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
