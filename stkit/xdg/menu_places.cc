// The menu's directories under the XDG base directories.
#include "stkit/xdg/menu_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/xdg/base_directories.h"

namespace stkit {
namespace {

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

namespace {

std::optional<MenuPlaces> ReadMenuPlaces() {
  MenuPlaces places;
  const Options& options = CurrentOptions();
  places.all_users = options.all_users;
  if (places.all_users) {
    // Fixed places, never the caller's session's (whose XDG_DATA_DIRS can lead into a package's
    // folders, or a Flatpak's): the local admin's, or for a staged package build the
    // distribution's, unless the command line names others.
    places.data = options.data_dir.value_or(options.root ? "/usr/share" : "/usr/local/share");
    places.config = options.config_dir.value_or("/etc/xdg");
    if (options.root) {
      places.data = *options.root + places.data;
      places.config = *options.root + places.config;
      places.staged = true;
    }
    return places;
  }
  places.data = UserDirectory(Base::kData);
  places.config = UserDirectory(Base::kConfig);
  if (places.data.empty() || places.config.empty()) {
    Report(
        "cannot tell where the menus go: HOME is not set and the user has no home directory; "
        "set HOME to it");
    return std::nullopt;
  }
  // Run as root for another user's home, it would leave folders there that the user cannot write:
  // the user's own menu is the user's to make.
  if (geteuid() == 0) {
    for (const std::string& place : {places.data, places.config}) {
      std::string existing = place;  // its nearest folder that is there
      struct stat st;
      while (stat(existing.c_str(), &st) != 0) {
        const std::size_t slash = existing.rfind('/');
        existing = slash == 0 || slash == std::string::npos ? "/" : existing.substr(0, slash);
      }
      if (st.st_uid != 0) {
        Report("refused: " + Quoted(existing) + " belongs to another user (uid " +
               std::to_string(st.st_uid) +
               "), whose menu is not root's to make; run pindrel as that user, or give --system "
               "for every user's menu");
        return std::nullopt;
      }
    }
  }
  return places;
}

}  // namespace

std::optional<MenuPlaces> FindMenuPlaces() {
  // Found once a process for each kind of menu, reported once.
  static std::optional<MenuPlaces> found[2];
  static bool looked[2] = {false, false};
  const int all_users = CurrentOptions().all_users ? 1 : 0;
  if (!looked[all_users]) {
    found[all_users] = ReadMenuPlaces();
    looked[all_users] = true;
  }
  return found[all_users];
}

namespace {

std::set<std::string>& MadeDirectories() {
  static std::set<std::string> made;
  return made;
}

}  // namespace

bool MadeByThisProcess(const std::string& path) { return MadeDirectories().contains(path); }

Fd OpenMenuDirectory(const std::string& path, const MenuPlaces& places, bool make, bool* made) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *made = false;
  if (fd < 0 && errno == ENOENT) {
    if (!make) return Fd();
    if (!MakeDirectories(path, places.all_users ? 0755 : 0700, places.all_users)) return Fd();
    *made = true;
    MadeDirectories().insert(path);
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    const int error = errno;
    Report("cannot open the menu directory " + Quoted(path) + ": " + Why());
    errno = error;
  }
  return Fd(fd);
}

MenuLock::MenuLock() {
  const std::string data = CurrentOptions().all_users
                               ? (FindMenuPlaces() ? FindMenuPlaces()->data : std::string())
                               : UserDirectory(Base::kData);
  if (data.empty()) return;
  fd_ = open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;  // nothing there yet to be removed meanwhile
  while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
  }
}

MenuLock::~MenuLock() {
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> NamesIn(int dir) {
  std::vector<std::string> names;
  // A descriptor of its own, at the beginning: the listing needs no rewinding, and the C library's
  // directory stream, which checks and sets up the descriptor it is given, is not needed.
  const Fd listing(openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (listing.get() < 0) return names;
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = getdents64(listing.get(), buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
      at += entry->d_reclen;
    }
  }
  return names;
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
