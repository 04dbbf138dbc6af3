// The links of the toolkit's found in the menu: a settings section's link at the names its section
// and its place give, every link for a listing, and removing one with the files only it used.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/menu_places.h"

namespace stkit {

struct FoundLink {
  std::string base;  // of its desktop entry's name, as its desktop-file id has it
  std::string path;  // of its desktop entry
  EntryKeys keys;
  Kind kind = Kind::kApplication;  // where its entry lies: not EntryKindOf(base) for the last
                                   // version's links, directly in the applications folder
};

/// The names of the submenus along `folder` (names joined by '\'), outermost first: the base names
/// of the group files that earlier versions shared among a group's links; none for a folder
/// longer than any a link is made in.
std::vector<std::string> FolderBases(const std::string& folder);

/// The base name of the menu file that puts `link` in its group, named by the group and title it
/// records (for a link of earlier versions, by its own name); empty for a link without a group.
std::string PlaceOf(const FoundLink& link);

/// Every desktop entry that carries the toolkit's mark, the links' folder's and then the
/// applications folder's, each in name order; nothing (why in `status`) when a folder cannot be
/// read. What it read is the call's (CallReads).
std::optional<std::vector<FoundLink>> FindLinks(const MenuPlaces& places, Status* status);

/// The link of the toolkit's whose entry is the file `base` of `kind`; nothing when there is none.
/// Something else at the name (a symbolic link, a folder, a file the toolkit did not write), or a
/// folder that is there and cannot be opened, fails `status` when it is given; else it is passed
/// over quietly.
std::optional<FoundLink> ReadLink(Kind kind, const std::string& base, const MenuPlaces& places,
                                  Status* status = nullptr);

/// The link of the toolkit's whose desktop-file id is `base` and ".desktop", where this version
/// puts it or the last one did; nothing when there is none.
std::optional<FoundLink> ReadLinkOfId(const std::string& base, const MenuPlaces& places);

/// Removes `link`'s files, each only when it carries the toolkit's mark: first the desktop entry
/// is hidden, so that no menu shows it while its menu goes; then its menu file (when it still puts
/// this very entry there), so that no menu names a removed entry; then the desktop entry; last the
/// group files that its menu named and no other link's names. False, with why in `status`, when a
/// file was left alone or failed. With the option to check only, tells what it would remove. The
/// menu file `rewritten` (a base name), which the call writes anew for another link, is neither
/// removed nor asked which group files it names.
bool RemoveLinkFiles(const FoundLink& link, const MenuPlaces& places, Status* status,
                     const std::string& rewritten = "");

/// After `link` (as it was before the call) has been written anew as the entry `base` at the
/// place `place` with `depth` groups: its menu file at an earlier place, its group files deeper
/// than `depth`, and its entry where the last version put it, go. False (in `status`) when one
/// fails.
bool LeaveEarlierPlace(const FoundLink& link, const std::string& place, std::size_t depth,
                       const MenuPlaces& places, Status* status);

/// Removes, quietly, the folder ".pindrel" in the applications directory where earlier versions
/// kept an index of their links and a memory of icons: its plain files of those names and the
/// folder, when nothing else is in it. A symbolic link there is not followed, and stays.
void RemoveEarlierIndex(const MenuPlaces& places);

/// Removes the menu file at `base` that an earlier toolkit wrote for a link without a group, which
/// put the link at the menu's top, where some desktops list nothing: when it is a plain file that
/// carries the mark and includes one of `entries`; with `check_only` it tells that it would.
/// Anything else there stays, unsaid.
void RemoveTopLevelMenu(const std::string& base, const std::vector<std::string>& entries,
                        const MenuPlaces& places, bool check_only);

}  // namespace stkit
