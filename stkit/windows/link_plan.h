// A link's plan on Windows: the folders and the shortcut file that a call's texts make, below the
// Start menu's Programs folder, before any is looked at or written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stkit/common/options.h"
#include "stkit/windows/shell_links.h"

namespace stkit {

/// The user's Programs folder, or with the options' all_users the common one of every user;
/// nothing (why in `status`) when the shell cannot tell it.
std::optional<std::wstring> ProgramsFolder(Status* status);

/// Makes the folders of `names` (UTF-8) below the Programs folder, telling the journal of each;
/// with the options' check_only, only tells. False (in `status`) when one cannot be made.
bool MakeFolders(const std::vector<std::string>& names, Status* status);

/// fCreateShellFolder: makes the group's folders. Nonzero when they are there; else why is in
/// `status`.
int CreateShellFolder(CallText group, Status* status);

/// A link as fCreateShellLink makes it: its folders, and its file with what the file holds.
struct PlannedLink {
  std::vector<std::string> submenus;
  ShellLinkFile file;
};

/// The link `title` in `folder`, from the call's texts (in the ANSI charset, or UTF-8) and the
/// options of the call; nothing (why in `status`) when it cannot be made. COM must be
/// initialised.
std::optional<PlannedLink> PlanLink(CallText folder, CallText title, CallText location,
                                    CallText arguments, Status* status);

}  // namespace stkit
