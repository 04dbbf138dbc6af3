// The menu's directories under the XDG base directories.
#include "stkit/xdg/menu_places.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"

namespace stkit {
namespace {

std::string Why() { return std::strerror(errno); }

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// $variable when it holds an absolute path (the XDG rules ignore a relative one), else ~/fallback;
// empty when there is neither.
std::string UserBase(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const std::string home = HomeDirectory();
  return home.empty() ? "" : home + "/" + fallback;
}

// The first absolute directory of the list $variable, else `fallback`. The first is the one that
// the list's readers look in first, after the user's own.
std::string SystemBase(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  const std::string_view list = value ? value : "";
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find(':', at), list.size());
    const std::string_view directory = list.substr(at, end - at);
    if (directory.starts_with('/')) return std::string(directory);
    at = end + 1;
  }
  return fallback;
}

// Makes the directory `path` and its missing parents with `mode`, from the deepest one that
// exists down. False (reported) on failure.
bool MakeDirectories(const std::string& path, mode_t mode, bool all_users) {
  if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  const std::size_t slash = path.rfind('/');
  if (errno == ENOENT && slash != std::string::npos && slash > 0 &&
      MakeDirectories(path.substr(0, slash), mode, all_users) &&
      (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)) {
    return true;
  }
  const bool denied = errno == EACCES || errno == EPERM || errno == EROFS;
  Report("cannot make the menu directory " + Quoted(path) + ": " + Why() +
         (denied && all_users ? "; every user's menu needs write access there (run as root)" : ""));
  return false;
}

}  // namespace

std::string MenuPlaces::DirectoryOf(Kind kind) const {
  switch (kind) {
    case Kind::kDirectoryEntry:
      return data + "/desktop-directories";
    case Kind::kMenu:
      return config + "/menus/applications-merged";
    case Kind::kApplication:
      break;
  }
  return data + "/applications";
}

const char* MenuPlaces::ExtensionOf(Kind kind) {
  switch (kind) {
    case Kind::kDirectoryEntry:
      return ".directory";
    case Kind::kMenu:
      return ".menu";
    case Kind::kApplication:
      break;
  }
  return ".desktop";
}

std::optional<MenuPlaces> FindMenuPlaces() {
  MenuPlaces places;
  places.all_users = CurrentOptions().all_users;
  if (places.all_users) {
    places.data = SystemBase("XDG_DATA_DIRS", "/usr/local/share");
    places.config = SystemBase("XDG_CONFIG_DIRS", "/etc/xdg");
    return places;
  }
  places.data = UserBase("XDG_DATA_HOME", ".local/share");
  places.config = UserBase("XDG_CONFIG_HOME", ".config");
  if (places.data.empty() || places.config.empty()) {
    Report(
        "cannot tell where the menus go: HOME is not set and the user has no home directory; "
        "set HOME to it");
    return std::nullopt;
  }
  return places;
}

Fd OpenMenuDirectory(const std::string& path, const MenuPlaces& places, bool make, bool* made) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *made = false;
  if (fd < 0 && errno == ENOENT) {
    if (!make) return Fd();
    if (!MakeDirectories(path, places.all_users ? 0755 : 0700, places.all_users)) return Fd();
    *made = true;
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    const int error = errno;
    Report("cannot open the menu directory " + Quoted(path) + ": " + Why());
    errno = error;
  }
  return Fd(fd);
}

bool IsFile(int dir, const char* name, const Fd& file) {
  struct stat at, held;
  return fstatat(dir, name, &at, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file.get(), &held) == 0 &&
         at.st_dev == held.st_dev && at.st_ino == held.st_ino;
}

std::optional<std::string> ReadMenuFile(int dir, const std::string& name, std::size_t limit,
                                        Fd* file) {
  Fd fd(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st;
  if (fstat(fd.get(), &st) != 0) return std::nullopt;
  if (!S_ISREG(st.st_mode)) {
    errno = EISDIR;
    return std::nullopt;
  }
  std::string text = ReadUpTo(fd.get(), static_cast<std::size_t>(st.st_size), limit);
  *file = std::move(fd);
  return text;
}

bool CarriesMark(const std::string& text) {
  return text.substr(0, text.find('\n')).find(kMarker) != std::string::npos;
}

}  // namespace stkit
