// Where the menu's files are: the user's XDG base directories or, for all users, fixed system
// directories, and the directories of each kind of file below them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "stkit/xdg/fd.h"
#include "stkit/xdg/menu_store.h"

namespace stkit {

struct MenuPlaces {
  std::string data, config;  // the base directories
  bool all_users = false;
  bool staged = false;  // written under a root, for a package to ship: no index, no merge links

  /// The directory that files of `kind` go to, and their extension.
  std::string DirectoryOf(Kind kind) const;
  static const char* ExtensionOf(Kind kind);
};

/// The menu's places as the options ask; nothing (reported once) when there is no absolute base.
std::optional<MenuPlaces> FindMenuPlaces();

/// Opens the directory `path`; with `make`, makes it and its missing parents first (mode 0700 for
/// a user's, 0755 for all users'), and `*made` tells whether it did. An invalid Fd, reported,
/// when it cannot; not reported when it does not exist and `make` is false.
Fd OpenMenuDirectory(const std::string& path, const MenuPlaces& places, bool make, bool* made);

/// True when this process made the directory `path` (OpenMenuDirectory with `make`): nothing in it
/// is left from a run that ended before this one.
bool MadeByThisProcess(const std::string& path);

/// True when `name` in `dir` is the very file open as `file`.
bool IsFile(int dir, const char* name, const Fd& file);

/// While one lives, the runs and removals of the options' menu (the user's, or every user's) that
/// write wait for each other: what one looks at, it writes or removes before another looks. Held
/// on the menu's data directory, when there is one.
class MenuLock {
 public:
  MenuLock();
  ~MenuLock();
  MenuLock(const MenuLock&) = delete;
  MenuLock& operator=(const MenuLock&) = delete;

 private:
  int fd_ = -1;
};

/// The names in the open directory `dir`, "." and ".." left out, whatever was listed of it before:
/// each listing reads the directory anew, through a descriptor of its own.
std::vector<std::string> NamesIn(int dir);

/// The first `limit` bytes of the plain file `name` in `dir`, never following a symbolic link,
/// with the file left open in `*file`; nothing, with errno set (ELOOP: a symbolic link, EISDIR:
/// no plain file), when it cannot be read.
std::optional<std::string> ReadMenuFile(int dir, const std::string& name, std::size_t limit,
                                        Fd* file);

/// True when `text` begins with the toolkit's mark.
bool CarriesMark(const std::string& text);

}  // namespace stkit
