#!/usr/bin/python3
"""The "not found" box as a real window: the real pindrel under an Xvfb display of the test's own,
the window found with xdotool, its text read from a screenshot by OCR, closed by key presses.

Usage: message_box_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from scratch import Scratch, ini_text, use_build

DISPLAY = None


def start_display():
    """Starts Xvfb on a free display; returns its name. It ends with this process."""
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
        server.kill()
        server.wait()
    unittest.addModuleCleanup(stop)
    return ":" + number.decode().strip()


def x(*args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=DISPLAY),
                          capture_output=True, text=True, timeout=30)


def boxes():
    """The ids of the visible windows titled "pindrel"."""
    return x("search", "--onlyvisible", "--name", "^pindrel$").stdout.split()


def wait_for(condition, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("gave up waiting")


def read_text(window):
    """The text that a screenshot of `window` shows, as OCR reads it."""
    with tempfile.TemporaryDirectory() as tmp:
        shot, big = os.path.join(tmp, "shot.png"), os.path.join(tmp, "big.png")
        env = dict(os.environ, DISPLAY=DISPLAY)
        subprocess.run(["import", "-window", window, shot], env=env, check=True, timeout=30)
        subprocess.run(["convert", shot, "-resize", "400%", "-colorspace", "Gray", big],
                       check=True, timeout=30)
        return subprocess.run(["tesseract", big, "-", "--psm", "6"], capture_output=True,
                              text=True, timeout=60).stdout


def shows(window, words):
    """The window's text when it holds `words`, else None: a window may be mapped before it is
    drawn, so callers look again."""
    text = read_text(window)
    return text if words in text else None


def close(window, key="Return"):
    """Presses `key` over `window` until it is gone: a single press can come before GTK listens."""
    for _ in range(200):
        if window not in boxes():
            return
        x("mousemove", "--window", window, "20", "20")
        x("key", key)
        time.sleep(0.1)
    raise AssertionError("the box did not close")


class Box(unittest.TestCase):
    def test_each_missing_value_shows_a_box_after_the_last_is_closed(self):
        s = Scratch(self, {"Other": {"titel": "x"}})
        run = s.start("Absent", DISPLAY=DISPLAY)
        for _ in range(3):
            window = wait_for(boxes)
            self.assertEqual(len(window), 1, "boxes must not overlap")
            text = wait_for(lambda: shows(window[0], "not found"))
            self.assertIn("OK", text)
            self.assertEqual(x("getwindowname", window[0]).stdout.strip(), "pindrel")
            self.assertIsNone(run.poll())
            close(window[0])
        out, err = run.communicate(timeout=30)
        self.assertEqual(run.returncode, 1)  # no title: the link is refused, as without boxes
        self.assertEqual(err.decode().splitlines(),
                         ["pindrel: refused: the link has no title; no link made"])

    def test_an_open_box_keeps_the_run_waiting(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true"}})
        run = s.start("S", DISPLAY=DISPLAY)
        window = wait_for(boxes)[0]
        time.sleep(1)
        self.assertIsNone(run.poll())
        self.assertFalse(os.path.exists(s.applications))
        close(window, key="Escape")
        run.communicate(timeout=30)
        self.assertEqual(run.returncode, 0)
        self.assertEqual(os.listdir(s.applications), ["pindrel-T.desktop"])

    def test_a_run_without_a_box_never_loads_gtk(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true", "folder": "G"}})
        result = s.run("S", DISPLAY=DISPLAY, LD_DEBUG="libs")
        self.assertEqual(result.returncode, 0)
        self.assertIn(b"libstkit432.so", result.stderr)  # the trace works
        self.assertNotIn(b"libgtk", result.stderr)
        self.assertNotIn(b"libpindrel-gtk", result.stderr)


class Fallback(unittest.TestCase):
    def check_three_lines(self, **kwargs):
        s = Scratch(self, {"Other": {"titel": "x"}}, box_module=kwargs.pop("box_module", True))
        result = s.run("Absent", **kwargs)
        lines = result.stderr.decode().splitlines()
        self.assertEqual(lines[:3], ["pindrel: not found"] * 3, lines)
        self.assertEqual(result.returncode, 1)

    def test_without_a_display(self):
        self.check_three_lines()

    def test_with_a_display_that_cannot_be_opened(self):
        self.check_three_lines(DISPLAY=":9999")

    def test_without_the_module(self):
        self.check_three_lines(DISPLAY=DISPLAY, box_module=False)


if __name__ == "__main__":
    use_build(sys.argv[1])
    DISPLAY = start_display()
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
