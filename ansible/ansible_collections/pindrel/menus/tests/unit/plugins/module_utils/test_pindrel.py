# MIT License; see the LICENSE file of pindrel.
"""The argument handling of the modules: which values reach pindrel whole through a settings line,
and the settings text they make."""

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import unittest

from ansible_collections.pindrel.menus.plugins.module_utils.pindrel import (
    settings_text, value_refusal, values_refusal)

NONE = dict(title=None, location=None, group=None, icon=None, description=None, keywords=None,
            arguments=None, working_folder=None, terminal=None)


class ValueRefusal(unittest.TestCase):
    def test_values_a_settings_line_would_change_are_refused(self):
        for value, cause in (("a\nb", "line break"), ("a\rb", "line break"), ("a\0b", "NUL"),
                             (" a", "blank"), ("a\t", "blank"), ('"a"', "quotes"),
                             ("'a'", "quotes"), ("\u00e9" * 128, "longer than the 254 bytes")):
            with self.subTest(value=value):
                self.assertIn(cause, value_refusal("title", value))

    def test_values_that_reach_pindrel_whole_pass(self):
        for value in ("Text Editor", '"a', "a'", "\u00e9" * 127, "a=b", "[x]", "a;b;", "-R '/x y'"):
            with self.subTest(value=value):
                self.assertIsNone(value_refusal("title", value))

    def test_the_first_refused_value_is_named_with_its_place(self):
        params = dict(NONE, title="T", location=" /bin/true", group='"G"')
        self.assertEqual(values_refusal(params, "entries[1]."),
                         "entries[1].location begins or ends with a blank, which a settings "
                         "value loses")
        self.assertIsNone(values_refusal(dict(NONE, title="T", location="/bin/true")))


class SettingsText(unittest.TestCase):
    def test_each_given_value_is_a_line_of_its_key(self):
        params = dict(NONE, title="T", location="/bin/true", keywords="a;b", terminal=True)
        self.assertEqual(settings_text("S", params),
                         b"[S]\ntitel=T\nlocatie=/bin/true\ntrefwoorden=a;b\nterminal=1\n")

    def test_terminal_false_is_written_and_none_is_not(self):
        self.assertIn(b"terminal=0\n", settings_text("S", dict(NONE, terminal=False)))
        self.assertNotIn(b"terminal", settings_text("S", NONE))


if __name__ == "__main__":
    unittest.main()
