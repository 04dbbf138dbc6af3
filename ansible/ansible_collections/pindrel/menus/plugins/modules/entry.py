#!/usr/bin/python
# MIT License; see the LICENSE file of pindrel.
"""A Start-menu entry, made and removed by the installed pindrel."""

from __future__ import (absolute_import, division, print_function)
__metaclass__ = type

DOCUMENTATION = r"""
---
module: entry
short_description: A Start-menu entry made by pindrel
description:
  - Makes or removes a Start-menu entry (a program group and a link in it) with the installed
    C(pindrel), in the user's applications menu or in every user's.
  - The entry is given by its values (C(title), C(location), C(group), C(icon)) or by a section of
    a settings file (C(settings) and C(section)).
  - Each entry records its owner (C(owner)), and only its owner changes or removes it. An entry of
    the same section that another owner made is left as it is; C(state=absent) warns, and
    C(state=present) fails with the line that names its owner, as does a link at the title and
    group of another section's link.
  - Supports check mode (nothing is written, C(changed) is predicted) and C(--diff) (each file's
    text before and after).
  - What pindrel warns of (a program that is not installed yet) is among the task's warnings; a
    task that fails says every line pindrel said, its cause first.
version_added: "1.0.0"
author:
  - pindrel's developers (!UNKNOWN)
options:
  title:
    description: The link's title (the key C(titel) of a section). With C(location).
    type: str
  location:
    description:
      - The program, file or address the link starts (C(locatie)). With C(title).
      - Give a whole path, or one that begins with C(~/) for the home folder of the user the task
        runs as; any other relative one is taken from the module's working folder on the host,
        which pindrel reads its settings from.
    type: str
  group:
    description: The program group, groups nested with C(\) (C(folder)); none puts the link
      where the menu lists programs of no category.
    type: str
  icon:
    description: The link's icon (C(icoon)), a theme icon name or an image's path; none lets
      pindrel choose.
    type: str
  description:
    description: What the link does (C(omschrijving)), the desktop entry's C(Comment), which
      menus show and search (GNOME Shell's overview has no groups); a shortcut's description on
      Windows.
    type: str
  keywords:
    description: Words that find the link in a menu's search, separated by C(;) (C(trefwoorden)).
    type: str
  arguments:
    description: Arguments for the program after those of C(location) (C(argumenten)), split as
      sh splits them, so that C(-R '/etc/my file') stays two words.
    type: str
  working_folder:
    description: The folder the program starts in (C(werkmap)); C(~/) is the home folder of the
      user the task runs as.
    type: str
  terminal:
    description: Whether the program runs in a terminal (C(terminal)); none goes by the program's
      own desktop entry.
    type: bool
  settings:
    description: A settings file whose section C(section) describes the entry, in place of the
      values.
    type: path
  section:
    description:
      - The section of C(settings) that describes the entry; with the values, the name the entry
        records, required, so that a task whose title changes changes its entry and leaves no
        second one beside it.
      - C(state=absent) needs only this (or, for an entry that an earlier version of this module
        named by its title, C(title)).
    type: str
  state:
    description: Whether the entry is there.
    type: str
    choices: [present, absent]
    default: present
  scope:
    description: The user's own menu, or every user's (C(/usr/local/share) and C(/etc/xdg)).
    type: str
    choices: [user, system]
    default: user
  owner:
    description: The owner the entry records, so that other owners' cleanup leaves it alone.
    type: str
    default: pindrel.menus
  pindrel:
    description: The pindrel executable; by default the one found on C(PATH).
    type: path
requirements:
  - pindrel on the managed machine
notes:
  - The task's environment (C(HOME), C(XDG_DATA_HOME)...) says whose menu a user scope entry goes
    in.
"""

EXAMPLES = r"""
- name: A link to the editor in the group Tools
  pindrel.menus.entry:
    title: Text Editor
    location: /usr/bin/gedit
    group: Tools

- name: An entry for every user, from a section of a settings file
  pindrel.menus.entry:
    settings: /etc/pindrel/site.ini
    section: Handbook
    scope: system
  become: true

- name: The editor's entry gone
  pindrel.menus.entry:
    section: Text Editor
    state: absent
"""

RETURN = r"""
changed:
  description: Whether a file was (in check mode, would be) written, replaced or removed.
  type: bool
  returned: always
files:
  description: Each file of the entry with what was (or would be) done to it.
  type: list
  elements: dict
  returned: always
  contains:
    file:
      description: The file's path.
      type: str
    action:
      description: C(write), C(replace), C(remove) or C(unchanged).
      type: str
  sample: [{"file": "/home/u/.local/share/applications/pindrel-/text_20editor.desktop",
            "action": "write"}]
section:
  description: The section the entry records.
  type: str
  returned: always
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.pindrel.menus.plugins.module_utils.pindrel import (
    VALUE_KEYS, Pindrel, diff_of, settings_text, summary, values_refusal)


def main():
    module = AnsibleModule(
        argument_spec=dict(
            title=dict(type="str"), location=dict(type="str"), group=dict(type="str"),
            icon=dict(type="str"), description=dict(type="str"),
            keywords=dict(type="str", no_log=False),
            arguments=dict(type="str"), working_folder=dict(type="str"),
            terminal=dict(type="bool"), settings=dict(type="path"), section=dict(type="str"),
            state=dict(type="str", choices=["present", "absent"], default="present"),
            scope=dict(type="str", choices=["user", "system"], default="user"),
            owner=dict(type="str", default="pindrel.menus"),
            pindrel=dict(type="path")),
        mutually_exclusive=[("settings", parameter) for parameter, _ in VALUE_KEYS] +
        [("settings", "terminal")],
        required_by={"settings": "section"},
        supports_check_mode=True)
    params = module.params
    section = params["section"] or (params["state"] == "absent" and params["title"])
    if not section:
        module.fail_json(msg="give the entry's section: the name its entry records, which stays "
                         "when its title changes")
    # The values go to pindrel as a settings file's lines: one that a line would change is refused,
    # never passed on changed.
    refusal = values_refusal(params)
    if refusal:
        module.fail_json(msg=refusal)
    pindrel = Pindrel(module)

    if params["state"] == "absent":
        entry = pindrel.entry_of(section)
        if entry is None:
            module.exit_json(changed=False, files=[], section=section)
        if entry["owner"] and entry["owner"] != params["owner"]:
            module.warn("the entry of [%s] belongs to %s: left as it is" % (entry["section"],
                                                                            entry["owner"]))
            module.exit_json(changed=False, files=[], section=entry["section"])
        # By its record alone: no settings file's values are needed, or read. A check names every
        # file the removal takes, as the removal does.
        check = ["--check"] if module.check_mode else []
        files = pindrel.run([*check, "--file", "-", "--remove", "--", entry["section"]])["files"]
        module.exit_json(changed=bool(files), files=summary(files), section=entry["section"],
                         diff=diff_of(files))

    if params["settings"]:
        args, data = ["--file", params["settings"]], b""
    else:
        if params["title"] is None or params["location"] is None:
            module.fail_json(msg="give the entry's title and location, or settings and section")
        args, data = ["--file", "-"], settings_text(section, params)
    if module.check_mode:
        args.append("--check")
    document = pindrel.run([*args, "--", section], data)
    module.exit_json(changed=document["changed"], files=summary(document["files"]),
                     section=document["section"], diff=diff_of(document["files"]))


if __name__ == "__main__":
    main()
