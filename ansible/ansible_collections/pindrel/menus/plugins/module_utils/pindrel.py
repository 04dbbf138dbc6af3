# MIT License; see the LICENSE file of pindrel.
"""Running the installed pindrel for the collection's modules, with its JSON results."""

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

import json

PREFIX = "pindrel: "  # before each line pindrel says


class Pindrel:
    def __init__(self, module):
        self.module = module
        params = module.params
        self.exe = params["pindrel"] or module.get_bin_path("pindrel", required=True)
        self.common = ["--owner", params["owner"]] if params.get("owner") else []
        if params["scope"] == "system":
            self.common.append("--system")

    def run(self, args, data=b""):
        """pindrel's JSON result for `args`, with `data` as its standard input."""
        rc, out, err = self.module.run_command([self.exe, "--json", *self.common, *args],
                                               data=data, binary_data=True, encoding=None)
        try:
            document = json.loads(out)
        except ValueError:
            document = None
        said = [line[len(PREFIX):] if line.startswith(PREFIX) else line
                for line in err.decode(errors="replace").splitlines() if line.strip()]
        if rc != 0 or document is None:
            # Every line pindrel said: the cause comes first, its consequence last.
            self.module.fail_json(msg="; ".join(said) or "pindrel failed (status %d)" % rc,
                                  rc=rc, stderr=err.decode(errors="replace"))
        for line in said:
            if line.startswith("warning: "):
                self.module.warn(line[len("warning: "):])
        return document

    def entries(self):
        """Every entry of the menu that records a section, from an empty settings file, in which
        every entry is an orphan, whoever its owner."""
        return self.run(["--file", "-", "--list", "--all-owners"])["orphans"]

    def entry_of(self, section):
        """The entry that records `section` (ASCII case ignored): none when there is none."""
        for entry in self.entries():
            if entry["section"].lower() == section.lower():
                return entry
        return None


VALUE_KEYS = (("title", "titel"), ("location", "locatie"), ("group", "folder"), ("icon", "icoon"),
              ("description", "omschrijving"), ("keywords", "trefwoorden"),
              ("arguments", "argumenten"), ("working_folder", "werkmap"))
LONGEST_VALUE = 254  # bytes of a settings value that a lookup hands on


def value_refusal(parameter, value):
    """Why `value` would not reach pindrel whole through a settings line; None when it would."""
    if "\n" in value or "\r" in value:
        return "%s holds a line break, which no settings value can" % parameter
    if "\0" in value:
        return "%s holds a NUL, which ends a settings value" % parameter
    if value != value.strip(" \t"):
        return "%s begins or ends with a blank, which a settings value loses" % parameter
    if len(value) > 1 and value[0] == value[-1] and value[0] in "\"'":
        return "%s is in quotes, which a settings value loses" % parameter
    if len(value.encode("utf-8", "surrogateescape")) > LONGEST_VALUE:
        return "%s is longer than the %d bytes a settings value holds" % (parameter, LONGEST_VALUE)
    return None


def values_refusal(params, prefix=""):
    """The first refusal of a value of `params` (value_refusal); None when each reaches pindrel
    whole. `prefix` comes before a parameter's name in the refusal."""
    for parameter, _ in VALUE_KEYS:
        if params.get(parameter) is not None:
            refusal = value_refusal(prefix + parameter, params[parameter])
            if refusal:
                return refusal
    return None


def settings_text(section, params):
    """A settings file of one section holding the values."""
    lines = ["[%s]" % section]
    for parameter, key in VALUE_KEYS:
        if params[parameter] is not None:
            lines.append("%s=%s" % (key, params[parameter]))
    if params["terminal"] is not None:
        lines.append("terminal=%d" % params["terminal"])
    return ("\n".join(lines) + "\n").encode()


def diff_of(files):
    return [{"before_header": f["file"], "after_header": f["file"],
             "before": f["before"] or "", "after": f["after"] or ""}
            for f in files if f["action"] != "unchanged"]


def summary(files):
    return [{"file": f["file"], "action": f["action"]} for f in files]
