// The user's menu directories, and the files the toolkit writes into them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace stkit {

/// Where an entry's file goes.
enum class Kind {
  kDirectoryEntry,  // desktop-directories/<base>.directory
  kMenu,            // menus/applications-merged/<base>.menu
  kApplication,     // applications/<base>.desktop
};

/// The longest file that the toolkit reads back as one of its own: far more than any it writes,
/// whose names and paths are limited to a few KiB.
inline constexpr std::size_t kLongestEntry = 1 << 20;

/// One file of a menu entry.
struct EntryFile {
  Kind kind;
  std::string base;  // its name, without the extension
  std::string text;
};

/// Writes `files`, in order, under the menu's base directories (the user's, or with the option of
/// all users the system's), making missing directories (mode 0700 in the user's). Every name is
/// looked at before any file is written: when one of them holds a file that the toolkit did not
/// write, or something that is not a plain file, nothing is written. Each file appears whole or not
/// at all, and is put in place only where nothing is or where the file of the toolkit's that was
/// looked at still is. Stale temporary files of killed runs in those directories are removed.
/// Reports and returns false when a file cannot be written; the files before it stay. With the
/// option to check only, writes nothing and tells, for each file, whether it would be written,
/// replaced or left as it is.
bool WriteEntryFiles(const std::vector<EntryFile>& files);

/// A name for a file of this process's in a menu directory, beside one it writes or removes:
/// ".pindrel-<pid>-<16 hex digits>.tmp". A later write removes those that a killed run left.
std::string TemporaryName();

/// Removes the temporary files that runs killed while writing or removing left in `dir`: plain
/// files of this user with such names whose writer no longer runs or that are over a minute old.
void RemoveStaleTemporaries(int dir);

struct MenuPlaces;

/// A file found by WriteEntryFiles or LookAtEntryFile holding what they would write is not read
/// again in the process, until it writes or removes a file: then this is called.
void ForgetFoundFiles();
/// A file that a call writes is taken as written for the rest of that call (WrittenThisCall),
/// until it removes a file. At the start of each call, and at a removal, this is called.
void ForgetWrittenFiles();
/// What another reader of the process found at `path`, for them.
void RememberFoundFile(const std::string& path, const std::string& text);
/// What this call wrote at `path`; null when it wrote nothing there.
const std::string* WrittenThisCall(const std::string& path);

/// The text of the toolkit's own file `base` of `kind` (one that carries its mark), quietly;
/// nothing when there is none. What it holds is remembered as found, so that a look at it with
/// the same text, a write of the same text, or another read of it reads it no second time.
std::optional<std::string> ReadOwnFile(Kind kind, const std::string& base,
                                       const MenuPlaces& places);

/// What lies at the name of `file`, quietly.
enum class FileState { kMissing, kSame, kDiffers, kForeign };
FileState LookAtEntryFile(const EntryFile& file, const MenuPlaces& places);

}  // namespace stkit
