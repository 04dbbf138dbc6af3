// The links of the toolkit's found in the menu: finding the ones made for a settings section, and
// removing one with the folders that only it used.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/menu_places.h"

namespace stkit {

struct FoundLink {
  std::string base;  // of its files' names
  std::string path;  // of its desktop entry
  EntryKeys keys;
};

/// The base names of the directory entries of the submenus along `folder` (names joined by '\'),
/// outermost first; none for a folder longer than any a link is made in.
std::vector<std::string> FolderBases(const std::string& folder);

/// Every desktop entry that carries the toolkit's mark, in name order; false (reported) in `*ok`
/// when the applications directory cannot be read.
std::vector<FoundLink> FindLinks(const MenuPlaces& places, bool* ok);

/// The link of the toolkit's whose files are named `base`; nothing when there is none.
std::optional<FoundLink> ReadLink(const std::string& base, const MenuPlaces& places);

/// Removes `link`'s files, each only when it carries the toolkit's mark: first the desktop entry
/// is hidden, so that no menu shows it while its menu goes; then its menu file, so that no menu
/// names a removed entry; then the desktop entry; last its folders' directory entries that no
/// other menu file names. Reports and returns false when a file was left alone or failed.
bool RemoveLinkFiles(const FoundLink& link, const MenuPlaces& places);

/// Removes the menu file at `base` that an earlier toolkit wrote for a link without a group, which
/// put the link at the menu's top, where some desktops list nothing: when it is a plain file that
/// carries the mark; with `check_only` it tells that it would. Anything else there stays, unsaid.
void RemoveTopLevelMenu(const std::string& base, const MenuPlaces& places, bool check_only);

}  // namespace stkit
