// Folder stamps.
#include "stkit/xdg/folder_stamp.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

namespace stkit {

std::string FolderStamp::Text() const {
  return std::to_string(device) + " " + std::to_string(inode) + " " + std::to_string(seconds) +
         " " + std::to_string(nanoseconds);
}

std::optional<FolderStamp> FolderStamp::FromText(const std::string& text) {
  FolderStamp stamp;
  int end = 0;
  if (std::sscanf(text.c_str(), "%llu %llu %lld %lld%n", &stamp.device, &stamp.inode,
                  &stamp.seconds, &stamp.nanoseconds, &end) != 4 ||
      static_cast<std::size_t>(end) != text.size()) {
    return std::nullopt;
  }
  return stamp;
}

std::optional<FolderStamp> StampOf(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderStamp{st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool IsRecent(const FolderStamp& stamp) {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec - stamp.seconds < 2;
}

}  // namespace stkit
