// A link's plan on freedesktop systems: the files that a call's texts make, with their names and
// texts, before any is looked at in the menu or written.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stkit/common/options.h"
#include "stkit/xdg/menu_places.h"
#include "stkit/xdg/menu_store.h"

namespace stkit {

/// The files of a link, as fCreateShellLink makes them.
struct LinkFiles {
  std::vector<EntryFile> files;
  std::string base;   // of its desktop entry: from its section, or for none from its place
  std::string place;  // of its menu file, from its group and title; the same as `base` for none
  std::string title, folder;  // UTF-8, the folder's names joined by '\'
  std::vector<std::string> command;
  std::size_t depth = 0;  // of its groups; a link without a group has no menu file
};

/// fCreateShellFolder: on freedesktop systems a group is a submenu, which shows once a link is in
/// it, with the name that each of its links' files gives it. The group's call checks the group,
/// and writes nothing (nor looks for the menu: the link's call does, and says what it finds
/// wrong). Nonzero when the group can be made; else why is in `status`.
int CreateShellFolder(CallText group, Status* status);

/// The files of the link `title` in `folder`, from the call's texts (in the locale's charset, or
/// UTF-8) and the options of the call; nothing (why in `status`, with the warnings met) when the
/// link cannot be made. `places`, when the menu can be found, is where an icon chosen earlier is
/// kept.
std::optional<LinkFiles> BuildLink(CallText folder, CallText title, CallText location,
                                   CallText arguments, const MenuPlaces* places, Status* status);

}  // namespace stkit
