#!/usr/bin/python3
"""The "not found" box as a real window: the real pindrel under an Xvfb display of the test's own,
the window found with xdotool, its text read from a screenshot by OCR, closed by key presses.

Usage: message_box_test.py BUILD_OUTPUT_DIRECTORY [unittest arguments]
"""

import os
import sys
import time
import unittest

import display
from display import wait_for
from scratch import Scratch, entry_name, menu_names, use_build

DISPLAY = None


def x(*args):
    return display.xdotool(DISPLAY, *args)


def boxes():
    return display.boxes(DISPLAY)


def shows(window, words):
    """The window's text when it holds `words`, else None: a window may be mapped before it is
    drawn, so callers look again."""
    text = display.read_text(DISPLAY, window)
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


def three_lines(s):
    """The lines for the three values of a section that is not there."""
    return ['pindrel: not found: "titel" in [Absent] of %s: no such section (the file has 1 '
            'section)' % os.path.join(s.app, "pindrel.ini"),
            'pindrel: not found: "locatie"', 'pindrel: not found: "folder"']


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
        self.assertEqual(run.returncode, 2)  # no title: the link is refused, as without boxes
        # The box says only "not found"; standard error says what and where, as without boxes.
        self.assertEqual(err.decode().splitlines(), three_lines(s) +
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
        self.assertEqual(menu_names(s.applications), [entry_name("S")])

    def test_a_display_that_drops_a_connection_still_gets_the_box(self):
        s = Scratch(self, {"S": {"titel": "T", "locatie": "/bin/true"}})
        run = s.start("S", DISPLAY=display.dropping_first_connection(DISPLAY, self.addCleanup))
        close(wait_for(boxes, seen=lambda: "the run ended: %r" % (run.poll(),))[0])
        run.communicate(timeout=30)
        self.assertEqual(run.returncode, 0)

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
        self.assertEqual(lines[:3], three_lines(s), lines)
        self.assertEqual(result.returncode, 2)

    def test_without_a_display(self):
        self.check_three_lines()

    def test_with_a_display_that_cannot_be_opened(self):
        self.check_three_lines(DISPLAY=":9999")

    def test_without_the_module(self):
        self.check_three_lines(DISPLAY=DISPLAY, box_module=False)

    def test_no_box_asked_for(self):
        s = Scratch(self, {"Other": {"titel": "x"}})
        result = s.run("--no-box", "Absent", DISPLAY=DISPLAY)  # would block on a box
        self.assertEqual(result.stderr.decode().splitlines()[:3], three_lines(s))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(boxes(), [])


if __name__ == "__main__":
    use_build(sys.argv[1])
    DISPLAY = display.start(unittest.addModuleCleanup)
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
