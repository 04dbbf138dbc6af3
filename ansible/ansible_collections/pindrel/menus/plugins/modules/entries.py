#!/usr/bin/python
# MIT License; see the LICENSE file of pindrel.
"""Exactly the given Start-menu entries of one owner, made and cleaned up by the installed
pindrel."""

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r"""
---
module: entries
short_description: Exactly the given Start-menu entries of one owner
description:
  - Makes each entry of C(entries) with the installed C(pindrel), as C(pindrel.menus.entry) makes
    one, and removes every other entry that records the owner C(owner), in the user's
    applications menu or in every user's. Entries of other owners are left as they are.
  - Supports check mode (nothing is written, C(changed) is predicted) and C(--diff).
version_added: "1.0.0"
author:
  - pindrel's developers (!UNKNOWN)
options:
  entries:
    description: The entries the owner has, each by the values of C(pindrel.menus.entry), its
      section required. An empty list removes all of the owner's entries.
    type: list
    elements: dict
    required: true
    suboptions:
      section:
        description: The name the entry records, which stays when its title changes.
        type: str
        required: true
      title:
        description: The link's title.
        type: str
        required: true
      location:
        description: The program, file or address the link starts (a whole path, or C(~/) for
          the home folder).
        type: str
        required: true
      group:
        description: The program group, groups nested with C(\).
        type: str
      icon:
        description: The link's icon, a theme icon name or an image's path.
        type: str
      description:
        description: What the link does, the desktop entry's C(Comment).
        type: str
      keywords:
        description: Words that find the link in a menu's search, separated by C(;).
        type: str
      arguments:
        description: Arguments for the program after those of C(location), split as sh splits
          them.
        type: str
      working_folder:
        description: The folder the program starts in.
        type: str
      terminal:
        description: Whether the program runs in a terminal.
        type: bool
  owner:
    description: Whose entries these are. Give each role or play an owner of its own, since
      every other entry of this owner is removed.
    type: str
    required: true
  scope:
    description: The user's own menu, or every user's (C(/usr/local/share) and C(/etc/xdg)).
    type: str
    choices: [user, system]
    default: user
  pindrel:
    description: The pindrel executable; by default the one found on C(PATH).
    type: path
requirements:
  - pindrel on the managed machine
"""

EXAMPLES = r"""
- name: The web team's entries, and no others of theirs
  pindrel.menus.entries:
    owner: web-team
    entries:
      - section: Editor
        title: Text Editor
        location: /usr/bin/gedit
        group: Tools
      - section: Handbook
        title: Handbook
        location: https://intranet.example/handbook
"""

RETURN = r"""
changed:
  description: Whether a file was (in check mode, would be) written, replaced or removed.
  type: bool
  returned: always
files:
  description: Each file of the entries with what was (or would be) done to it.
  type: list
  elements: dict
  returned: always
sections:
  description: The sections of the entries given, as they record them.
  type: list
  elements: str
  returned: always
removed:
  description: The sections of the owner's other entries, which were (would be) removed.
  type: list
  elements: str
  returned: always
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pindrel.menus.plugins.module_utils.pindrel import (
    Pindrel, diff_of, settings_text, summary, values_refusal)

ENTRY = dict(section=dict(type="str", required=True), title=dict(type="str", required=True),
             location=dict(type="str", required=True), group=dict(type="str"),
             icon=dict(type="str"), description=dict(type="str"),
             keywords=dict(type="str", no_log=False),
             arguments=dict(type="str"), working_folder=dict(type="str"),
             terminal=dict(type="bool"))


def main():
    module = AnsibleModule(
        argument_spec=dict(
            entries=dict(type="list", elements="dict", required=True, options=ENTRY),
            owner=dict(type="str", required=True),
            scope=dict(type="str", choices=["user", "system"], default="user"),
            pindrel=dict(type="path")),
        supports_check_mode=True)
    given = module.params["entries"]
    seen = set()
    for i, entry in enumerate(given):
        name = entry["section"].lower()  # as pindrel matches sections
        if name in seen:
            module.fail_json(msg="entries[%d]: the section %s is given twice"
                             % (i, entry["section"]))
        seen.add(name)
        refusal = values_refusal(entry, "entries[%d]." % i)
        if refusal:
            module.fail_json(msg=refusal)
    pindrel = Pindrel(module)
    check = ["--check"] if module.check_mode else []
    changed, files, sections, removed = False, [], [], []
    for entry in given:
        document = pindrel.run(["--file", "-", *check, "--", entry["section"]],
                               settings_text(entry["section"], entry))
        changed = changed or document["changed"]
        files += document["files"]
        sections.append(document["section"])
    for entry in pindrel.entries():
        if entry["owner"] != module.params["owner"] or entry["section"].lower() in seen:
            continue
        document = pindrel.run([*check, "--file", "-", "--remove", "--", entry["section"]])
        changed = changed or bool(document["files"])
        files += document["files"]
        removed.append(entry["section"])
    module.exit_json(changed=changed, files=summary(files), sections=sections, removed=removed,
                     diff=diff_of(files))


if __name__ == "__main__":
    main()
