"""An Xvfb display of a test's own, and what the tests do on it: find the program's windows with
xdotool, read what a window shows by OCR from a screenshot, press keys.
"""

import os
import re
import subprocess
import tempfile
import time


def start(add_cleanup, before_stop=None):
    """Starts Xvfb on a free display; returns its name. `add_cleanup` gets what stops it."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24",
                               "-nolisten", "tcp"], pass_fds=[write],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)

    def stop():
        if before_stop:
            before_stop()
        server.kill()
        server.wait()
    add_cleanup(stop)
    return ":" + number.decode().strip()


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, timeout=30)


def boxes(display):
    """The ids of the visible windows titled "pindrel"."""
    return xdotool(display, "search", "--onlyvisible", "--name", "^pindrel$").stdout.split()


def wait_for(condition, seconds=20, seen=None):
    """The first true value of `condition`, polled for `seconds`. On giving up, `seen` (if given)
    says what was there instead."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("gave up waiting" + ("; last seen: " + seen() if seen else ""))


def read_text(display, window, thresholds=(None,)):
    """What the window shows, as OCR reads it from the screen cut to the window (asking X for the
    window alone can hang on Wine's windows), once per threshold (None: the plain grey)."""
    geometry = dict(re.findall(r"(\w+)=(\d+)", xdotool(display, "getwindowgeometry", "--shell",
                                                        window).stdout))
    if not geometry:
        return ""
    text = ""
    with tempfile.TemporaryDirectory() as tmp:
        shot, big = os.path.join(tmp, "shot.png"), os.path.join(tmp, "big.png")
        subprocess.run(["import", "-window", "root", "-crop", "%sx%s+%s+%s" % (
            geometry["WIDTH"], geometry["HEIGHT"], geometry["X"], geometry["Y"]), shot],
            env=dict(os.environ, DISPLAY=display), capture_output=True, timeout=30)
        if not os.path.exists(shot):
            return ""
        for threshold in thresholds:
            extra = ["-threshold", threshold] if threshold else []
            subprocess.run(["convert", shot, "-resize", "400%", "-colorspace", "Gray", *extra,
                            big], check=True, timeout=30)
            text += subprocess.run(["tesseract", big, "-", "--psm", "11"], capture_output=True,
                                   text=True, timeout=60).stdout
    return text
