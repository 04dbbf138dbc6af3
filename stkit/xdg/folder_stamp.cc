// Folder stamps.
#include "stkit/xdg/folder_stamp.h"

#include <sys/stat.h>

#include <ctime>

namespace stkit {

// Remembered folder lines hold this text and are compared whole, so changing its format makes them
// stale.
std::string FolderStamp::Text() const {
  return std::to_string(device) + " " + std::to_string(inode) + " " + std::to_string(seconds) +
         " " + std::to_string(nanoseconds);
}

std::optional<FolderStamp> StampOf(const std::string& path) {
  struct stat st;
  // Any lstat failure gives nothing, as a link does.
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderStamp{st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool IsRecent(const FolderStamp& stamp) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // Whole seconds count: a stamp of 10.9 stops being recent at 12.0. One ahead of the clock is
  // recent.
  return now.tv_sec - stamp.seconds < 2;
}

}  // namespace stkit
