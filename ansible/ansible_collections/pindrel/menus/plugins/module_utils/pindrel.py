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
