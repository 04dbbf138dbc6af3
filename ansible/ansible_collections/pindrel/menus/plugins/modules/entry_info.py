#!/usr/bin/python
# MIT License; see the LICENSE file of pindrel.
"""The Start-menu entries that an owner made with pindrel."""

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r"""
---
module: entry_info
short_description: The Start-menu entries that an owner made with pindrel
description:
  - Lists the entries of the user's applications menu, or of every user's, that record the owner
    C(owner), as the installed C(pindrel) reads them from the menu's files. Changes nothing.
version_added: "1.0.0"
author:
  - pindrel's developers (!UNKNOWN)
options:
  owner:
    description: Whose entries; the owner C(pindrel.menus.entry) records by default. Give C(null)
      for every owner's.
    type: str
    default: pindrel.menus
  scope:
    description: The user's menu, or every user's (C(system)).
    type: str
    choices: [user, system]
    default: user
  pindrel:
    description: The pindrel program; by default the one on the host's C(PATH).
    type: path
"""

EXAMPLES = r"""
- name: The entries this play's roles made
  pindrel.menus.entry_info:
  register: menus
"""

RETURN = r"""
entries:
  description: Each entry, in the menu's order.
  returned: always
  type: list
  elements: dict
  sample: [{"section": "Text Editor", "title": "Text Editor", "group": "Tools",
            "location": "/usr/bin/gedit", "owner": "pindrel.menus",
            "file": "/home/u/.local/share/applications/pindrel-/text_20editor.desktop"}]
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pindrel.menus.plugins.module_utils.pindrel import Pindrel


def main():
    module = AnsibleModule(
        argument_spec=dict(
            owner=dict(type="str", default="pindrel.menus"),
            scope=dict(type="str", choices=["user", "system"], default="user"),
            pindrel=dict(type="path")),
        supports_check_mode=True)
    owner = module.params["owner"]
    pindrel = Pindrel(module)
    keys = ("section", "title", "group", "location", "owner", "file")
    entries = [{key: entry[key] for key in keys}
               for entry in pindrel.entries() if owner is None or entry["owner"] == owner]
    module.exit_json(changed=False, entries=entries)


if __name__ == "__main__":
    main()
