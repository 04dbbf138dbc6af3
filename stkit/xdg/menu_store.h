// The user's menu directories, and the files the toolkit writes into them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "stkit/xdg/fd.h"

namespace stkit {

/// Where an entry's file goes.
enum class Kind {
  kDirectoryEntry,  // desktop-directories/<base>.directory
  kMenu,            // menus/applications-merged/<base>.menu
  kApplication,     // applications/<base>.desktop
  kLink,            // applications/pindrel-/<base without "pindrel--">.desktop: a section's link
};

/// The longest file that the toolkit reads back as one of its own: far more than any it writes,
/// whose names and paths are limited to a few KiB.
inline constexpr std::size_t kLongestEntry = 1 << 20;

/// One file of a menu entry.
struct EntryFile {
  Kind kind;
  std::string base;  // its name, without the extension; for kLink its desktop-file id's
  std::string text;
};

/// Writes `files`, in order, under the menu's base directories (the user's, or with the option of
/// all users the system's), making missing directories (mode 0700 in the user's). Every name is
/// looked at before any file is written: when one of them holds a file that the toolkit did not
/// write, or something that is not a plain file, nothing is written. Each file appears whole or not
/// at all, and is put in place only where nothing is or where the file of the toolkit's that was
/// looked at still is. False, with why in `status`, when a file cannot be written; the files
/// before it stay. With the option to check only, writes nothing and tells, for each file, whether
/// it would be written, replaced or left as it is.
struct MenuPlaces;
class Status;
bool WriteEntryFiles(const std::vector<EntryFile>& files, const MenuPlaces& places, Status* status);

/// The name of the temporary file beside `name` in a menu directory, the same for every run:
/// ".pindrel-" and 16 hex digits of a hash of `name`. Writers take the menu's lock, so one that
/// is there when a writer comes was left by a run that was killed, and is removed then.
std::string TemporaryName(const std::string& name);

/// Makes the temporary file `temporary` in `dir`, for writing, removing a plain file of this user
/// left there by a killed run; an invalid Fd, with errno set, when it cannot.
Fd MakeTemporary(int dir, const std::string& temporary);

/// The text of the toolkit's own file `base` of `kind` (one that carries its mark), quietly;
/// nothing when there is none.
std::optional<std::string> ReadOwnFile(Kind kind, const std::string& base,
                                       const MenuPlaces& places);

/// What lies at the name of `file`, quietly.
enum class FileState { kMissing, kSame, kDiffers, kForeign };
FileState LookAtEntryFile(const EntryFile& file, const MenuPlaces& places);

}  // namespace stkit
