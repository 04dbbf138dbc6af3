// The texts of the files that make up a menu entry: desktop entries, directory entries and menus.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stkit/common/request.h"

namespace stkit {

/// An Exec value that runs exactly `argv`, with no shell and no field codes: each element quoted,
/// '"', '`', '$' and '\' escaped inside the quotes, '%' doubled, then escaped as a string value.
std::string ExecValue(const std::vector<std::string>& argv);

/// What a link's desktop entry records of where it came from, so that it can be listed and
/// removed whatever the settings say later: the settings section, the link's folder below the
/// Programs folder (names joined by '\\') and its location, all UTF-8; and its owner, the settings
/// file it came from or a name its maker gave (none for entries of earlier versions).
/// `chosen_icon`: the entry's icon is the one the toolkit chose from the system's files, not one
/// its maker named.
struct LinkRecord {
  std::string section, folder, location;
  std::optional<std::string> owner;
  bool chosen_icon = false;
};

/// What an entry's maker says of it beyond its name and command, each none when empty: a
/// description (Comment), search keywords separated by ';' (Keywords), the folder it starts in
/// (Path).
struct EntryDetails {
  std::string comment, keywords, path;
};

/// A desktop entry for an application named `name` that runs `argv`, with the keys of `record`
/// (when there is one), the icon `icon` (a theme name or an absolute path; none when empty),
/// Terminal=true when it runs in a terminal, and `details`.
std::string ApplicationEntry(std::string_view name, const std::vector<std::string>& argv,
                             const LinkRecord* record = nullptr, std::string_view icon = "",
                             bool terminal = false, const EntryDetails& details = {});

/// The keys of the toolkit's own desktop entry `text`, recorded or not, as they were before
/// escaping.
struct EntryKeys {
  std::string name, icon;
  std::optional<LinkRecord> record;  // none for entries of the toolkit's first versions
  bool hidden = false;               // NoDisplay=true: the entry is being removed
  bool terminal = false;             // Terminal=true
};
EntryKeys ReadEntryKeys(std::string_view text);

/// The keys that hide an entry of `text` from every menu, added to its end.
std::string HiddenEntry(std::string_view text);

/// The base names of the directory entries that the menu file `text` names, outermost first: only
/// names the toolkit makes (IsEntryBaseName), never a path.
std::vector<std::string> MenuDirectories(std::string_view text);

/// A directory entry for a submenu named `name`, with a folder's icon.
std::string DirectoryEntry(std::string_view name);

/// A menu file that puts the entry `desktop_id` into the nested submenus `submenus` (the names
/// that submenus merge by, outermost first) of the applications menu, each named by the directory
/// entry of the same place in `labels` (base names).
std::string MenuFile(const std::vector<std::string>& submenus,
                     const std::vector<std::string>& labels, std::string_view desktop_id);

/// The desktop-file ids that the menu file `text` includes: only names the toolkit makes, with
/// ".desktop".
std::vector<std::string> MenuEntries(std::string_view text);

}  // namespace stkit
