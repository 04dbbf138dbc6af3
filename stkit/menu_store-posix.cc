// The menu directories under the XDG base directories, written through directory handles so that
// every file lands where it was meant to, whole.
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "desktop_entry.h"
#include "menu_store.h"
#include "report.h"

namespace stkit {
namespace {

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

std::string Why() { return std::strerror(errno); }

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

// $variable when it holds an absolute path (the XDG rules ignore a relative one), else ~/fallback;
// empty when there is neither.
std::string BaseDirectory(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return value;
  const std::string home = HomeDirectory();
  return home.empty() ? "" : home + "/" + fallback;
}

// Makes the directory `path` and its missing parents with mode 0700, from the deepest one that
// exists down. False (reported) on failure.
bool MakeDirectories(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
  const std::size_t slash = path.rfind('/');
  if (errno == ENOENT && slash != std::string::npos && slash > 0 &&
      MakeDirectories(path.substr(0, slash)) &&
      (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)) {
    return true;
  }
  Report("cannot make the menu directory " + Quoted(path) + ": " + Why());
  return false;
}

// Opens the directory `path`, making it and its missing parents first; `*made` tells which.
Fd OpenDirectory(const std::string& path, bool* made) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  *made = false;
  if (fd < 0 && errno == ENOENT) {
    if (!MakeDirectories(path)) return Fd();
    *made = true;
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) Report("cannot open the menu directory " + Quoted(path) + ": " + Why());
  return Fd(fd);
}

struct Place {
  std::string directory;  // where the file goes
  const char* extension;
};

Place PlaceOf(Kind kind, const std::string& data_home, const std::string& config_home) {
  switch (kind) {
    case Kind::kDirectoryEntry:
      return {data_home + "/desktop-directories", ".directory"};
    case Kind::kMenu:
      return {config_home + "/menus/applications-merged", ".menu"};
    case Kind::kApplication:
      break;
  }
  return {data_home + "/applications", ".desktop"};
}

// Clients that name the merge directory after their root menu file find the merged menus through
// these links, made as xdg-desktop-menu makes GNOME's when nothing is there yet: GNOME's menu
// library (gnome-applications.menu, on Debian) and Cinnamon's, whose session sets no menu prefix
// (cinnamon-applications.menu). MATE's makes its own link; the other desktops merge
// applications-merged itself.
void LinkMergeDirectories(const std::string& merged) {
  const std::string menus = merged.substr(0, merged.rfind('/'));
  for (const char* name : {"gnome-applications-merged", "cinnamon-applications-merged"}) {
    const std::string link = menus + "/" + name;
    struct stat st;
    if (lstat(link.c_str(), &st) != 0 && errno == ENOENT) {
      if (symlink("applications-merged", link.c_str()) != 0 && errno != EEXIST) {
        Report("warning: cannot link " + Quoted(link) + ": " + Why());
      }
    }
  }
}

enum class Existing { kNone, kOurs, kSame, kRefused };

// What lies at `name` already, refusing what the toolkit must not replace. A file of ours stays
// open in `*ours`, so that only that very file is replaced later.
Existing Inspect(int dir, const std::string& path, const std::string& name, const std::string& text,
                 Fd* ours) {
  Fd fd(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) return Existing::kNone;
    Report("left alone: " + Quoted(path) +
           (errno == ELOOP ? std::string(" is a symbolic link") : ": " + Why()));
    return Existing::kRefused;
  }
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    Report("left alone: " + Quoted(path) + " is not a plain file");
    return Existing::kRefused;
  }
  // Enough to compare with `text`, and to see the marker on the first line.
  std::string old(text.size() + 1, '\0');
  ssize_t n;
  std::size_t got = 0;
  while (got < old.size() && (n = read(fd.get(), old.data() + got, old.size() - got)) > 0) {
    got += static_cast<std::size_t>(n);
  }
  old.resize(got);
  const std::size_t first_line = old.find('\n');
  if (old.substr(0, first_line).find(kMarker) == std::string::npos) {
    Report("left alone: " + Quoted(path) + " was not written by pindrel");
    return Existing::kRefused;
  }
  if (old == text) return Existing::kSame;
  *ours = std::move(fd);
  return Existing::kOurs;
}

constexpr char kTemporaryPrefix[] = ".pindrel-";
constexpr char kTemporarySuffix[] = ".tmp";

// ".pindrel-<pid>-<16 hex digits>.tmp": the writer's process and a random part.
std::string TemporaryName() {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char random[8];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    const auto seed = static_cast<unsigned long>(getpid()) * 2654435761UL ^
                      static_cast<unsigned long>(time(nullptr));
    std::memcpy(random, &seed, sizeof random);
  }
  std::string name = kTemporaryPrefix + std::to_string(getpid()) + "-";
  for (const unsigned char byte : random) name += {kHex[byte >> 4], kHex[byte & 15]};
  return name + kTemporarySuffix;
}

// The writer's process of a temporary file named as TemporaryName() names them (0 for the names
// of earlier versions, which had none); -1 for any other name.
long TemporaryWriter(std::string_view name) {
  const std::size_t prefix = sizeof kTemporaryPrefix - 1, suffix = sizeof kTemporarySuffix - 1;
  if (name.size() < prefix + 16 + suffix || !name.starts_with(kTemporaryPrefix) ||
      !name.ends_with(kTemporarySuffix)) {
    return -1;
  }
  name = name.substr(prefix, name.size() - prefix - suffix);
  long pid = 0;
  if (name.size() > 16) {
    const std::string_view digits = name.substr(0, name.size() - 17);
    if (digits.empty() || digits.size() > 9 || name[digits.size()] != '-') return -1;
    for (const char c : digits) {
      if (c < '0' || c > '9') return -1;
      pid = pid * 10 + (c - '0');
    }
    name.remove_prefix(digits.size() + 1);
  }
  for (const char c : name) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return -1;
  }
  return name.size() == 16 ? pid : -1;
}

// Removes the temporary files that runs killed while writing left in `dir`: plain files of this
// user with pindrel's temporary names whose writer no longer runs or that are over a minute old.
void RemoveStaleTemporaries(int dir) {
  const int listing = fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return;
  DIR* entries = fdopendir(listing);
  if (!entries) {
    close(listing);
    return;
  }
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(entries)) {
    const long writer = TemporaryWriter(entry->d_name);
    struct stat st;
    if (writer < 0 || writer == getpid() ||
        fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid()) {
      continue;
    }
    const bool gone = writer > 0 && kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
    if (gone || now - st.st_mtime > 60) unlinkat(dir, entry->d_name, 0);
  }
  closedir(entries);
}

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// True when `name` in `dir` is the very file open as `file`.
bool IsFile(int dir, const char* name, const Fd& file) {
  struct stat at, held;
  return fstatat(dir, name, &at, AT_SYMLINK_NOFOLLOW) == 0 && fstat(file.get(), &held) == 0 &&
         at.st_dev == held.st_dev && at.st_ino == held.st_ino;
}

// Puts the temporary file in place as `name`: where there is nothing, or over `ours`, the file of
// ours found there, when it is still the one there. False with errno set: EEXIST when another file
// has taken the name since it was looked at.
bool PutInPlace(int dir, const char* temporary, const char* name, const Fd& ours) {
  if (ours.get() >= 0) {
    // Swapped, then checked: a file that took the name since is swapped back.
    if (renameat2(dir, temporary, dir, name, RENAME_EXCHANGE) == 0) {
      if (IsFile(dir, temporary, ours)) {
        unlinkat(dir, temporary, 0);  // the old file
        return true;
      }
      renameat2(dir, temporary, dir, name, RENAME_EXCHANGE);
      errno = EEXIST;
      return false;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOENT) return false;
    if (errno != ENOENT) {  // a file system that cannot swap
      if (!IsFile(dir, name, ours)) {
        errno = EEXIST;
        return false;
      }
      return renameat(dir, temporary, dir, name) == 0;
    }
  }
  if (renameat2(dir, temporary, dir, name, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without RENAME_NOREPLACE: a hard link is refused on a taken name too.
  if (linkat(dir, temporary, dir, name, 0) != 0) return false;
  unlinkat(dir, temporary, 0);
  return true;
}

// One file to be written, once its name has been looked at.
struct Target {
  const EntryFile* file;
  std::string directory, name, path;
  int dir;  // the open `directory`
  Existing existing;
  Fd ours;  // what lies at the name, when it is a file of ours
};

// Writes `target`'s text to a temporary file beside it and puts that in place. False (reported)
// on failure.
bool Write(Target& target) {
  const int dir = target.dir;
  std::string temporary;
  Fd out;
  for (int attempt = 0; attempt < 16 && out.get() < 0; ++attempt) {
    temporary = TemporaryName();
    out = Fd(openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0 && errno != EEXIST) break;
  }
  if (out.get() < 0) {
    Report("cannot write " + Quoted(target.path) + ": " + Why());
    return false;
  }
  // A file that replaces an older one reaches the disk first, so that a crash keeps one of them.
  const std::string& text = target.file->text;
  std::string failure;
  if (!WriteAll(out.get(), text) || (target.existing == Existing::kOurs && fsync(out.get()) != 0)) {
    failure = Why();
  }
  if (close(out.release()) != 0 && failure.empty()) failure = Why();
  // Another file may take the name meanwhile: one that another run of pindrel wrote is replaced
  // in turn, any other is left alone.
  for (int attempt = 0; failure.empty(); ++attempt) {
    if (PutInPlace(dir, temporary.c_str(), target.name.c_str(), target.ours)) return true;
    if (errno != EEXIST || attempt == 16) {
      failure = Why();
      break;
    }
    target.ours = Fd();
    target.existing = Inspect(dir, target.path, target.name, text, &target.ours);
    if (target.existing == Existing::kRefused || target.existing == Existing::kSame) {
      unlinkat(dir, temporary.c_str(), 0);
      return target.existing == Existing::kSame;
    }
  }
  if (failure.empty()) return true;
  unlinkat(dir, temporary.c_str(), 0);
  Report("cannot write " + Quoted(target.path) + ": " + failure);
  return false;
}

}  // namespace

bool WriteEntryFiles(const std::vector<EntryFile>& files) {
  const std::string data_home = BaseDirectory("XDG_DATA_HOME", ".local/share");
  const std::string config_home = BaseDirectory("XDG_CONFIG_HOME", ".config");
  if (data_home.empty() || config_home.empty()) {
    static bool reported = false;  // the link's call would only say it again
    if (!reported) {
      Report(
          "cannot tell where the menus go: HOME is not set and the user has no home directory; "
          "set HOME to it");
    }
    reported = true;
    return false;
  }
  // Every name is looked at before anything is written, so that a refusal writes nothing.
  std::map<std::string, Fd> directories;
  std::set<int> cleaned;  // the directories without stale temporary files: cleaned, or new
  std::vector<Target> targets;
  for (const EntryFile& file : files) {
    const Place place = PlaceOf(file.kind, data_home, config_home);
    Fd& dir = directories[place.directory];
    bool made = false;
    if (dir.get() < 0 && (dir = OpenDirectory(place.directory, &made)).get() < 0) return false;
    if (made) cleaned.insert(dir.get());
    Target& target = targets.emplace_back();
    target.file = &file;
    target.directory = place.directory;
    target.name = file.base + place.extension;
    target.path = place.directory + "/" + target.name;
    target.dir = dir.get();
    target.existing = Inspect(dir.get(), target.path, target.name, file.text, &target.ours);
    if (target.existing == Existing::kRefused) return false;
  }
  for (Target& target : targets) {
    if (target.file->kind == Kind::kMenu) LinkMergeDirectories(target.directory);
    if (target.existing == Existing::kSame) continue;
    if (cleaned.insert(target.dir).second) RemoveStaleTemporaries(target.dir);
    if (!Write(target)) return false;
  }
  return true;
}

}  // namespace stkit
