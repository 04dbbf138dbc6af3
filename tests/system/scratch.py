"""A scratch program folder and HOME for running the real pindrel, and the real desktop clients
that read what it made. Run as a script, it does one client's part in a fresh process:
`scratch.py --dump-menu` prints the applications menu, `scratch.py --launch FILE` launches an entry.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Where the built files are: set by the test scripts from their arguments.
BUILT = {"pindrel": None, "libstkit432.so": None, "libpindrel-gtk.so": None, "lxqt_menu": None,
         "toolkit_host": None}
HERE = os.path.abspath(__file__)


def use_build(directory):
    """Takes the program, toolkit and box module from the build's output `directory`."""
    for name in BUILT:
        BUILT[name] = os.path.join(os.path.abspath(directory), name)

# --- Run in a child process, so that GLib reads this run's HOME and XDG variables afresh. ---

# Each desktop's menu library, as its session uses it: the menu prefix it sets (None: none) and
# the root menu it loads. MATE's and Cinnamon's have the interface of GNOME's; XFCE's is garcon.
DESKTOPS = {"gnome": "gnome-", "cinnamon": None, "mate": None, "xfce": "xfce-", "kde": None,
            "lxde": "lxde-", "lxqt": "lxqt-"}


def xfce_command(item):
    """The words that XFCE's menus run for the garcon menu item `item`: its Exec line with the
    field codes expanded by libxfce4ui, then split as a shell splits it, as they do."""
    import ctypes
    from gi.repository import GLib
    ui = ctypes.CDLL("libxfce4ui-2.so.0")
    ui.xfce_expand_desktop_entry_field_codes.restype = ctypes.c_void_p
    ui.xfce_expand_desktop_entry_field_codes.argtypes = [
        ctypes.c_char_p, ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p, ctypes.c_char_p,
        ctypes.c_int]
    text = ui.xfce_expand_desktop_entry_field_codes(
        item.get_command().encode(), None, (item.get_icon_name() or "").encode() or None,
        item.get_name().encode(), item.get_file().get_path().encode(),
        int(item.requires_terminal()))
    line = ctypes.string_at(text).decode()
    ctypes.CDLL("libglib-2.0.so.0").g_free(ctypes.c_void_p(text))
    return GLib.shell_parse_argv(line)[1]


def dump_xfce_menu():
    import gi
    gi.require_version("Garcon", "1.0")
    from gi.repository import Garcon

    def walk(menu):
        items = []
        for element in menu.get_elements():
            if isinstance(element, Garcon.Menu):
                items.append({"menu": element.get_name(), "items": walk(element)})
            elif isinstance(element, Garcon.MenuItem):
                items.append({"entry": element.get_name(), "id": element.get_desktop_id(),
                              "path": element.get_file().get_path(),
                              "command": xfce_command(element),
                              "folder": element.get_path(), "comment": element.get_comment(),
                              "keywords": list(element.get_keywords() or [])})
        return items

    menu = Garcon.Menu.new_applications()
    menu.load(None)
    print(json.dumps(walk(menu)))


def dump_menu(desktop="gnome"):
    """Prints the user's applications menu as JSON: submenus with their entries, as `desktop`'s
    menu library reads it."""
    if desktop == "xfce":
        return dump_xfce_menu()
    import gi
    if desktop == "cinnamon":
        gi.require_version("CMenu", "3.0")
        from gi.repository import CMenu as GMenu
    elif desktop == "mate":
        gi.require_version("MateMenu", "2.0")
        from gi.repository import MateMenu as GMenu
    else:
        gi.require_version("GMenu", "3.0")
        from gi.repository import GMenu

    def walk(directory):
        items, it = [], directory.iter()
        while True:
            kind = it.next()
            if kind == GMenu.TreeItemType.INVALID:
                return items
            if kind == GMenu.TreeItemType.DIRECTORY:
                sub = it.get_directory()
                items.append({"menu": sub.get_name(), "items": walk(sub)})
            elif kind == GMenu.TreeItemType.ENTRY:
                entry = it.get_entry()
                items.append({"entry": entry.get_app_info().get_name(),
                              "id": entry.get_desktop_file_id(),
                              "path": entry.get_desktop_file_path()})

    tree = GMenu.Tree.new(desktop + "-applications.menu", GMenu.TreeFlags.NONE)
    tree.load_sync()
    print(json.dumps(walk(tree.get_root_directory())))


def icon(path):
    """Prints the icon that GLib gives the desktop entry at `path`, as a string."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    found = Gio.DesktopAppInfo.new_from_filename(path).get_icon()
    print(found.to_string() if found else "")


def launch(path):
    """Launches the desktop entry at `path` the way a desktop does."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    info = Gio.DesktopAppInfo.new_from_filename(path)
    if info is None:
        sys.exit("GLib does not load " + path)
    info.launch([], None)


# --- The tests. ---

TARGET_SCRIPT = """#!/bin/sh
# Records how it was started: its own path, then its arguments, each ended by NUL.
printf '%s\\0' "$0" "$@" > "$PINDREL_TEST_RECORD.tmp" && mv "$PINDREL_TEST_RECORD.tmp" "$PINDREL_TEST_RECORD"
"""

RECORDER = """#!/usr/bin/python3
import json, os, sys
with open(os.environ["PINDREL_TEST_RECORD"] + ".tmp", "w") as f:
    json.dump(sys.argv[1:], f)
os.rename(os.environ["PINDREL_TEST_RECORD"] + ".tmp", os.environ["PINDREL_TEST_RECORD"])
"""


def ini_text(sections):
    """An INI file from {section: {key: value}}, written as UTF-8 bytes."""
    lines = []
    for name, keys in sections.items():
        lines.append("[%s]" % name)
        lines += ["%s=%s" % item for item in keys.items()]
    return ("\n".join(lines) + "\n").encode("utf-8", "surrogateescape")


# The system calls that tests wait for a process to be in, by their numbers on this machine.
SYSCALLS = {"x86_64": {"poll": 7, "pread64": 17, "nanosleep": 35, "openat": 257,
                       "renameat2": 316, "clock_nanosleep": 230}}


def in_syscall(pid):
    """The number of the system call that the process `pid` is in, or None (running, gone)."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            first = f.read().split()
    except OSError:
        return None
    return int(first[0]) if first and first[0].lstrip("-").isdigit() else None


def traced(strace):
    """The process that the strace `strace` (a Popen) started, once it runs its program (the
    last word of strace's command line that names a file of its own)."""
    program = next(word for word in reversed(strace.args) if os.path.isfile(word))
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (strace.pid, strace.pid)) as f:
                children = f.read().split()
        except OSError:
            children = []
        for child in children:
            try:
                with open("/proc/%s/cmdline" % child, "rb") as f:
                    if f.read().split(b"\0")[0] == os.fsencode(program):
                        return int(child)
            except OSError:
                pass
        time.sleep(0.001)
    raise AssertionError("strace started no %s" % program)


def wait_in(pid, *names, held=0.0):
    """Returns once the process `pid` is in one of the system calls `names`, and has stayed in
    it `held` seconds (for one that strace holds back: the others pass at once)."""
    numbers = {SYSCALLS[os.uname().machine][n] for n in names}
    deadline = time.monotonic() + 60
    since = None
    while time.monotonic() < deadline:
        if in_syscall(pid) in numbers:
            since = since or time.monotonic()
            if time.monotonic() - since >= held:
                return
        else:
            since = None
        time.sleep(0.001)
    raise AssertionError("process %d never waited in %s" % (pid, "/".join(names)))


def system_config_copy(config):
    """`config` (made) as a system's XDG config directory that holds the desktops' root menus of
    this machine and nothing that another program merged into them; returns it."""
    os.makedirs(os.path.join(config, "menus"))
    for name in os.listdir("/etc/xdg/menus"):
        if name.endswith(".menu") and os.path.isfile(os.path.join("/etc/xdg/menus", name)):
            shutil.copy(os.path.join("/etc/xdg/menus", name), os.path.join(config, "menus"))
    return config


class Scratch:
    """A program folder with pindrel, its toolkit and a pindrel.ini, and a HOME of its own."""

    def __init__(self, test, ini, library=True, box_module=True):
        self.root = tempfile.mkdtemp(prefix="pindrel-e2e-")
        test.addCleanup(shutil.rmtree, self.root, True)
        self.app = os.path.join(self.root, "app")
        self.home = os.path.join(self.root, "home")
        self.elsewhere = os.path.join(self.root, "elsewhere")
        self.empty_data = os.path.join(self.root, "system-data")
        # The system's menus, as a session's clients read them: the desktops' root menus, and
        # nothing that another program merged into the machine's.
        self.system_config = os.path.join(self.root, "system-config")
        for d in (self.app, self.home, self.elsewhere, self.empty_data):
            os.mkdir(d)
        system_config_copy(self.system_config)
        shutil.copy2(BUILT["pindrel"], self.app)
        if library:
            shutil.copy2(BUILT["libstkit432.so"], self.app)
        if box_module and os.path.exists(BUILT["libpindrel-gtk.so"]):
            shutil.copy2(BUILT["libpindrel-gtk.so"], self.app)
        with open(os.path.join(self.app, "pindrel.ini"), "wb") as f:
            f.write(ini if isinstance(ini, bytes) else ini_text(ini))
        self.exe = os.path.join(self.app, "pindrel")
        self.extra_env = {}  # for every process the scratch starts
        self.applications = os.path.join(self.home, ".local/share/applications")
        self.directories = os.path.join(self.home, ".local/share/desktop-directories")
        self.merged = os.path.join(self.home, ".config/menus/applications-merged")

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("XDG_") and k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=self.home, LC_ALL="C.UTF-8", XDG_DATA_DIRS=self.empty_data,
                   XDG_CONFIG_DIRS=self.system_config, XDG_MENU_PREFIX="gnome-")
        env.pop("LD_LIBRARY_PATH", None)
        env.update(self.extra_env)
        env.update(extra)
        return env

    def run(self, *args, exe=None, input=None, preexec_fn=None, cwd=None, **extra):
        """Runs pindrel (in `cwd`, else a folder of its own); `input`: the bytes of its standard
        input (else the test's own)."""
        return subprocess.run([exe or self.exe, *args], cwd=cwd or self.elsewhere,
                              env=self.env(**extra), capture_output=True, timeout=60, input=input,
                              preexec_fn=preexec_fn)

    def start(self, *args, **extra):
        """Starts pindrel without waiting for it."""
        return subprocess.Popen([self.exe, *args], cwd=self.elsewhere, env=self.env(**extra),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def files(self, lock=False):
        """Every file and symbolic link under HOME, relative to it; with `lock`, also the file that
        runs lock the menu with (applications/.pindrel.lock), which only its own tests look at."""
        found = []
        for top, dirs, names in os.walk(self.home):
            if not lock and top == self.applications:
                names = [n for n in names if n != LOCK]
            links = [d for d in dirs if os.path.islink(os.path.join(top, d))]
            found += [os.path.relpath(os.path.join(top, n), self.home) for n in names + links]
        return sorted(found)

    def contents(self):
        """Every file under HOME with its bytes."""
        found = {}
        for name in self.files():
            path = os.path.join(self.home, name)
            if not os.path.islink(path):
                with open(path, "rb") as f:
                    found[name] = f.read()
        return found

    def menu(self, desktop="gnome"):
        env = self.env()
        if DESKTOPS[desktop] is None:
            env.pop("XDG_MENU_PREFIX")
        else:
            env["XDG_MENU_PREFIX"] = DESKTOPS[desktop]
        if desktop == "cinnamon":  # its root menu is a fixture of the tests'
            env["XDG_CONFIG_DIRS"] = os.path.join(os.path.dirname(HERE), "..", "data", "xdg")
        out = subprocess.run([sys.executable, HERE, "--dump-menu", desktop], env=env,
                             capture_output=True, check=True, timeout=60)
        return json.loads(out.stdout)

    def kde_entries(self):
        """KDE's menu, as kbuildsycoca5 builds it: (submenu path, None, {"id": ...})."""
        env = self.env(XDG_CACHE_HOME=os.path.join(self.root, "kde-cache"),
                       QT_QPA_PLATFORM="offscreen")
        env.pop("XDG_MENU_PREFIX")  # Plasma's session sets none
        out = subprocess.run(["kbuildsycoca5", "--menutest"], env=env, capture_output=True,
                             check=True, timeout=120).stdout.decode()
        found = []
        for line in out.splitlines():
            path, desktop_id = line.split("\t")[:2]
            found.append((tuple(p for p in path.split("/") if p), None, {"id": desktop_id}))
        return found

    def lxde_entries(self):
        """LXDE's menu, from the cache that menu-cached has menu-cache-gen write (format 1.1: a
        header, then six lines a submenu opened by "+id", ten an entry "-id", an empty line closing
        a submenu): (submenu path, title, {"id": ...})."""
        cache = os.path.join(self.root, "lxde.cache")
        subprocess.run(["/usr/lib/menu-cache/menu-cache-gen", "-i", "applications.menu", "-o",
                        cache], env=self.env(XDG_MENU_PREFIX="lxde-"), capture_output=True,
                       check=True, timeout=60)
        with open(cache) as f:
            lines = f.read().split("\n")
        assert lines[0] == "1.1", lines[0]
        at = 3 + int(lines[2]) + 1
        path, found = [], []
        while at < len(lines):
            line = lines[at]
            if line.startswith("+"):
                path.append(lines[at + 1] or line[1:])  # its name, or without one its id
                at += 6
            elif line.startswith("-"):
                found.append((tuple(path[1:]), lines[at + 1], {"id": line[1:]}))
                at += 10
            else:
                if path:
                    path.pop()
                at += 1
        return found

    def lxqt_entries(self):
        """LXQt's menu, as its panel reads it with libqtxdg (tests/probe/lxqt_menu.cc), against a
        fixture root menu: Debian ships LXQt's only with its panel. (submenu path, title,
        {"id": ..., "command": the words LXQt's launcher runs})."""
        env = self.env(XDG_MENU_PREFIX="lxqt-", XDG_CURRENT_DESKTOP="LXQt",
                       XDG_CONFIG_DIRS=os.path.join(os.path.dirname(HERE), "..", "data", "xdg"),
                       QT_QPA_PLATFORM="offscreen", ASAN_OPTIONS="detect_leaks=0")
        out = subprocess.run([BUILT["lxqt_menu"]], env=env, capture_output=True, check=True,
                             timeout=60).stdout.decode()
        found = []
        for line in out.splitlines():
            path, title, desktop_id, command = line.split("\t")
            found.append((tuple(p for p in path.split("/") if p), title,
                          {"id": desktop_id, "command": command.split("\\0")}))
        return found

    def entries(self, desktop="gnome"):
        """Every entry of `desktop`'s menu as (submenu path, title, entry), in menu order; KDE's
        names no titles."""
        if desktop == "kde":
            return self.kde_entries()
        if desktop == "lxqt":
            return self.lxqt_entries()
        if desktop == "lxde":
            return self.lxde_entries()
        found = []

        def walk(items, path):
            for item in items:
                if "menu" in item:
                    walk(item["items"], path + (item["menu"],))
                else:
                    found.append((path, item["entry"], item))
        walk(self.menu(desktop), ())
        return found

    def icon(self, path):
        """The icon GLib gives the desktop entry at `path`, as GNOME's menus show it."""
        return subprocess.run([sys.executable, HERE, "--icon", path], env=self.env(),
                              capture_output=True, check=True, timeout=60).stdout.decode().strip()

    def launch(self, entry, recorder=False):
        """Launches a menu entry as GLib does; returns the argv that reached the program."""
        record = os.path.join(self.root, "record")
        if os.path.exists(record):
            os.unlink(record)
        env = self.env(PINDREL_TEST_RECORD=record)
        if recorder:
            path = os.path.join(self.root, "recorder")
            with open(path, "w") as f:
                f.write(RECORDER)
            os.chmod(path, 0o755)
            env["GIO_LAUNCH_DESKTOP"] = path
        subprocess.run([sys.executable, HERE, "--launch", entry["path"]], env=env, check=True,
                       timeout=60)
        for _ in range(500):
            if os.path.exists(record):
                with open(record, "rb") as f:
                    data = f.read()
                if recorder:
                    return json.loads(data)
                return [os.fsdecode(a) for a in data.split(b"\0")[:-1]]
            time.sleep(0.02)
        raise AssertionError("the launched program never ran")

    def target(self, name):
        """Makes a program at bin/NAME that records how it was started; returns its path."""
        path = os.path.join(self.root, "bin", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(TARGET_SCRIPT)
        os.chmod(path, 0o755)
        return path


def menu_names(directory):
    """The names in a menu directory, but for the file that runs lock the menu with; the links'
    folder's names as paths in it (as entry_name gives them), the folder itself left out."""
    names = [n for n in os.listdir(directory) if n != LOCK and n != LINKS]
    if os.path.isdir(os.path.join(directory, LINKS)):
        names += [LINKS + "/" + n for n in os.listdir(os.path.join(directory, LINKS))]
    return names


LOCK = ".pindrel.lock"
LINKS = "pindrel-"  # the folder of the section's links in an applications folder


def encoded(name):
    """A name as pindrel's file names encode it: ASCII letters and digits kept, every other byte
    "_" and two upper-case hex digits."""
    return "".join(chr(b) if chr(b).isascii() and chr(b).isalnum() else "_%02X" % b
                   for b in name.encode("utf-8", "surrogateescape"))


def section_base(section):
    """The desktop-file id, without ".desktop", of the link that pindrel makes for `section`."""
    return "pindrel--" + encoded(section.lower() if section.isascii() else
                                 "".join(c.lower() if c.isascii() else c for c in section))


def entry_name(section):
    """The path in the applications folder of the desktop entry that pindrel makes for
    `section`: in the links' folder, where its id is section_base's."""
    return LINKS + "/" + section_base(section)[len("pindrel--"):] + ".desktop"


def menu_name(path):
    """The name of the menu's file `path` as menu_names gives it: its own, and in the links'
    folder that folder's too."""
    parent, name = os.path.split(path)
    return LINKS + "/" + name if os.path.basename(parent) == LINKS else name


def flat_entry_name(section):
    """Where the last version put the entry of `section`: directly in the applications folder,
    with the same id."""
    return section_base(section) + ".desktop"


def temporary_name(name):
    """The name of the temporary file that pindrel writes beside `name` (and that a killed run
    leaves)."""
    h = 14695981039346656037
    for b in name.encode("utf-8", "surrogateescape"):
        h = ((h ^ b) * 1099511628211) % (1 << 64)
    return ".pindrel-%016x.tmp" % h


def place_name(*path):
    """The name of the menu file that puts a link at `path` (its groups, then its title)."""
    return "pindrel-" + "-".join(encoded(p) for p in path) + ".menu"


def label_names(section, depth):
    """The names of the group files of the link of `section` in a group `depth` deep."""
    base = section_base(section)
    return ["%s--%d.directory" % (base, d) for d in range(1, depth + 1)]


def validate(test, paths):
    result = subprocess.run(["desktop-file-validate", *paths], capture_output=True, text=True)
    test.assertEqual(result.returncode, 0, result.stdout + result.stderr)
    test.assertNotIn("error", result.stdout + result.stderr)




if __name__ == "__main__":
    if sys.argv[1] == "--dump-menu":
        dump_menu(*sys.argv[2:3])
    elif sys.argv[1] == "--launch":
        launch(sys.argv[2])
    elif sys.argv[1] == "--icon":
        icon(sys.argv[2])
