// What tells that a folder's names have changed: its device, inode and modification time, in
// nanoseconds. Adding, removing or renaming a name in a folder sets its time.
#pragma once

#include <optional>
#include <string>

namespace stkit {

struct FolderStamp {
  unsigned long long device = 0, inode = 0;
  long long seconds = 0, nanoseconds = 0;
  bool operator==(const FolderStamp&) const = default;

  /// "device inode seconds nanoseconds".
  std::string Text() const;
};

/// The stamp of the folder at `path` (not through a symbolic link); nothing when there is none.
std::optional<FolderStamp> StampOf(const std::string& path);

/// True when the folder may still change within the time its stamp can tell apart: its time is
/// less than two seconds ago. A stamp taken then cannot vouch for what follows it.
bool IsRecent(const FolderStamp& stamp);

}  // namespace stkit
