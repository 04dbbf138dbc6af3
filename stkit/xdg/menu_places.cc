// The menu's directories under the XDG base directories.
#include "stkit/xdg/menu_places.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/entry_names.h"
#include "text/escape.h"

namespace stkit {
namespace {

// Makes the directory `path` and its missing parents with `mode`, from the deepest one that
// exists down. False (in `status`) on failure.
bool MakeDirectories(const std::string& path, mode_t mode, bool all_users, Status* status) {
  if (mkdir(path.c_str(), mode) == 0 || errno == EEXIST) return true;
  const std::size_t slash = path.rfind('/');
  if (errno == ENOENT && slash != std::string::npos && slash > 0 &&
      MakeDirectories(path.substr(0, slash), mode, all_users, status) &&
      (mkdir(path.c_str(), mode) == 0 || errno == EEXIST)) {
    return true;
  }
  const bool denied = errno == EACCES || errno == EPERM || errno == EROFS;
  return status->Fail(
      "cannot make the menu directory " + Quoted(path) + ": " + Why() +
      (denied && all_users ? "; every user's menu needs write access there (run as root)" : ""));
}

}  // namespace

std::string MenuPlaces::DirectoryOf(Kind kind) const {
  switch (kind) {
    case Kind::kDirectoryEntry:
      return data + "/desktop-directories";
    case Kind::kMenu:
      return config + "/menus/applications-merged";
    case Kind::kLink:
      return data + "/applications/" + kLinkFolder;
    case Kind::kApplication:
      break;
  }
  return data + "/applications";
}

std::string MenuPlaces::NameOf(Kind kind, const std::string& base) {
  switch (kind) {
    case Kind::kDirectoryEntry:
      return base + ".directory";
    case Kind::kMenu:
      return base + ".menu";
    case Kind::kLink:
      // "pindrel--x" as "pindrel-/x": the id of a file in a folder below applications is its path
      // there with each '/' as '-'.
      return base.substr(std::min(base.size(), sizeof "pindrel--" - 1)) + ".desktop";
    case Kind::kApplication:
      break;
  }
  return base + ".desktop";
}

Kind EntryKindOf(const std::string& base) {
  return IsSectionBaseName(base) ? Kind::kLink : Kind::kApplication;
}

namespace {

std::optional<MenuPlaces> ReadMenuPlaces(Status* status) {
  MenuPlaces places;
  const Options& options = CurrentOptions();
  places.all_users = options.all_users;
  if (places.all_users) {
    // Fixed places, never the caller's session's (whose XDG_DATA_DIRS can lead into a package's
    // folders, or a Flatpak's): the local admin's, or for a staged package build the
    // distribution's, unless the command line names others.
    places.data = options.data_dir.value_or(options.root ? "/usr/share" : "/usr/local/share");
    places.config = options.config_dir.value_or("/etc/xdg");
    if (IsStagedCall()) {
      places.data = *options.root + places.data;
      places.config = *options.root + places.config;
    }
    return places;
  }
  places.data = UserDirectory(Base::kData);
  places.config = UserDirectory(Base::kConfig);
  if (places.data.empty() || places.config.empty()) {
    status->Fail(
        "cannot tell where the menus go: HOME is not set and the user has no home directory; "
        "set HOME to it");
    return std::nullopt;
  }
  return places;
}

// The nearest folder of `path` that is there, with what stat says of it.
std::string NearestThere(const std::string& path, struct stat* st) {
  std::string existing = path;
  while (stat(existing.c_str(), st) != 0) {
    const std::size_t slash = existing.rfind('/');
    existing = slash == 0 || slash == std::string::npos ? "/" : existing.substr(0, slash);
  }
  return existing;
}

}  // namespace

std::optional<MenuPlaces> FindMenuPlaces(Status* status) {
  auto places = ReadMenuPlaces(status);
  if (!places) return places;
  const bool root_for_a_user = !places->all_users && geteuid() == 0;
  for (const std::string* base : {&places->data, &places->config}) {
    struct stat st;
    const std::string existing = NearestThere(*base, &st);
    // A base that is no folder is refused before anything is made below it or beside it.
    if (!S_ISDIR(st.st_mode)) {
      status->Fail("refused: " + Quoted(existing) +
                   " is not a folder, so the menu cannot go below it; name a folder");
      return std::nullopt;
    }
    // Run as root for another user's home, it would leave folders there that the user cannot
    // write: the user's own menu is the user's to make.
    if (root_for_a_user && st.st_uid != 0) {
      status->Fail("refused: " + Quoted(existing) + " belongs to another user (uid " +
                   std::to_string(st.st_uid) +
                   "), whose menu is not root's to make; run pindrel as that user, or give "
                   "--system for every user's menu");
      return std::nullopt;
    }
  }
  return places;
}

Fd OpenMenuDirectory(Kind kind, const MenuPlaces& places, bool make, bool* made, Status* status) {
  const std::string path = places.DirectoryOf(kind);
  const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (kind == Kind::kLink ? O_NOFOLLOW : 0);
  int fd = open(path.c_str(), flags);
  *made = false;
  if (fd < 0 && errno == ENOENT) {
    if (!make) return Fd();
    if (!MakeDirectories(path, places.all_users ? 0755 : 0700, places.all_users, status)) {
      return Fd();
    }
    *made = true;
    fd = open(path.c_str(), flags);
  }
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    const bool symlink =
        kind == Kind::kLink && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    status->Fail("cannot open the menu directory " + Quoted(path) + ": " +
                 (symlink ? std::string("it is a symbolic link, which pindrel does not follow "
                                        "there; remove it")
                          : Why()));
    errno = error;
  }
  return Fd(fd);
}

namespace {

constexpr char kLockName[] = ".pindrel.lock";
constexpr auto kLockSaid = std::chrono::seconds(1);
constexpr auto kLockGivenUp = std::chrono::seconds(10);

// Who holds the lock on `fd`, for a message: "process 1234 (pindrel)", as /proc/locks tells
// ("1: FLOCK  ADVISORY  WRITE 1234 fe:00:11001860 0 EOF": the device in hex, the inode).
std::string LockHolder(int fd) {
  struct stat st;
  const Fd locks(open("/proc/locks", O_RDONLY | O_CLOEXEC));
  if (fstat(fd, &st) != 0 || locks.get() < 0) return "another process";
  char file[64];
  std::snprintf(file, sizeof file, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const std::string text = ReadUpTo(locks.get(), 1 << 16, 1 << 20).value_or("");
  long pid = 0;
  for (std::size_t at = 0; at < text.size() && pid == 0;) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    const std::size_t where = line.find(file);
    if (line.find(" FLOCK ") == std::string_view::npos || where == std::string_view::npos) continue;
    const std::size_t blank = line.rfind(' ', where - 1);
    pid = std::atol(std::string(line.substr(blank + 1, where - blank - 1)).c_str());
  }
  if (pid <= 0) return "another process";
  std::string holder = "process " + std::to_string(pid);
  const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
  const Fd name(open(comm.c_str(), O_RDONLY | O_CLOEXEC));
  if (name.get() >= 0) {
    std::string command = ReadUpTo(name.get(), 16, 64).value_or("");
    if (!command.empty() && command.back() == '\n') command.pop_back();
    if (!command.empty()) holder += " (" + text::QuotedUtf8(command) + ")";
  }
  return holder;
}

}  // namespace

MenuLock::MenuLock(const MenuPlaces& places, Status* status) {
  // A package build's tree gets nothing of ours but its entries; one build writes it.
  if (IsStagedCall()) {
    held_ = true;
    return;
  }
  const std::string directory = places.DirectoryOf(Kind::kApplication);
  const std::string path = directory + "/" + kLockName;
  const int dir = CallDirectory(Kind::kApplication, places, status, true);
  if (dir < 0) return;
  fd_ = Fd(openat(dir, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  struct stat st;
  if (fd_.get() < 0 || fstat(fd_.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    status->Fail(
        "cannot lock the menu with " + Quoted(path) + ": " +
        (fd_.get() >= 0 || errno == ELOOP ? std::string("it is not a plain file") : Why()));
    fd_ = Fd();
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  bool said = false;
  while (flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      status->Fail("cannot lock the menu with " + Quoted(path) + ": " + Why());
      return;
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    if (waited >= kLockGivenUp) {
      status->Fail("gave up waiting for " + LockHolder(fd_.get()) +
                   ", which has held the menu's lock " + Quoted(path) +
                   " for 10 seconds; run again once it has ended, or end it");
      return;
    }
    if (!said && waited >= kLockSaid) {
      // Said as the wait goes on, not when the call ends.
      Report("waiting for " + LockHolder(fd_.get()) + ", which holds the menu's lock " +
             Quoted(path));
      said = true;
    }
    const struct timespec pause = {0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
  held_ = true;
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

int CallDirectory(Kind kind, const MenuPlaces& places, Status* status, bool make) {
  Fd& dir = places.reads->directories()[places.DirectoryOf(kind)];
  if (dir.get() < 0) {
    bool made = false;
    dir = OpenMenuDirectory(kind, places, make, &made, status);
  }
  return dir.get();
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
  auto text = ReadUpTo(fd.get(), static_cast<std::size_t>(st.st_size), limit);
  if (text) *file = std::move(fd);
  return text;
}

std::string LeftAlone(const std::string& path) {
  return LeftAloneLine(path, errno == ELOOP    ? std::string(" is a symbolic link")
                             : errno == EISDIR ? std::string(" is not a plain file")
                                               : ": " + Why());
}

bool CarriesMark(const std::string& text) {
  return text.substr(0, text.find('\n')).find(kMarker) != std::string::npos;
}

namespace {

constexpr std::string_view kForAPackage = " for a package";

// Where the mark ends on `text`'s first line; npos when it carries none.
std::size_t MarkEnd(const std::string& text) {
  const std::size_t at = text.substr(0, text.find('\n')).find(kMarker);
  return at == std::string::npos ? at : at + sizeof kMarker - 1;
}

}  // namespace

std::string AsPackageFile(const std::string& text) {
  const std::size_t end = MarkEnd(text);
  if (end == std::string::npos || IsPackageFile(text)) return text;
  return text.substr(0, end) + std::string(kForAPackage) + text.substr(end);
}

bool IsPackageFile(const std::string& text) {
  const std::size_t end = MarkEnd(text);
  return end != std::string::npos && std::string_view(text).substr(end).starts_with(kForAPackage);
}

std::string WithoutPackageMark(const std::string& text) {
  if (!IsPackageFile(text)) return text;
  const std::size_t end = MarkEnd(text);
  return text.substr(0, end) + text.substr(end + kForAPackage.size());
}

std::string PackageFileLine(const std::string& path) {
  return LeftAloneLine(path,
                       " is a package's, made with --destdir; change that package, or give "
                       "this link another title or group");
}

}  // namespace stkit
