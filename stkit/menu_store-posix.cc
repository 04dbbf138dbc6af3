// The menu directories under the XDG base directories, written through directory handles so that
// every file lands where it was meant to, whole.
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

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

// $variable when it holds an absolute path (the XDG rules ignore a relative one), else ~/fallback.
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

// Opens the directory `path`, making it and its missing parents first.
Fd OpenDirectory(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    if (!MakeDirectories(path)) return Fd();
    fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) Report("cannot open the menu directory " + Quoted(path) + ": " + Why());
  return Fd(fd);
}

struct Place {
  std::string directory;  // where the file goes
  const char* extension;
};

Place PlaceOf(Kind kind) {
  switch (kind) {
    case Kind::kDirectoryEntry:
      return {BaseDirectory("XDG_DATA_HOME", ".local/share") + "/desktop-directories",
              ".directory"};
    case Kind::kMenu:
      return {BaseDirectory("XDG_CONFIG_HOME", ".config") + "/menus/applications-merged", ".menu"};
    case Kind::kApplication:
      break;
  }
  return {BaseDirectory("XDG_DATA_HOME", ".local/share") + "/applications", ".desktop"};
}

// Clients that name the merge directory after the root menu file (GNOME's, on Debian) find the
// merged menus through this link, made as xdg-desktop-menu makes it when nothing is there yet.
void LinkGnomeMergeDirectory(const std::string& merged) {
  const std::string menus = merged.substr(0, merged.rfind('/'));
  const std::string link = menus + "/gnome-applications-merged";
  struct stat st;
  if (lstat(link.c_str(), &st) != 0 && errno == ENOENT) {
    if (symlink("applications-merged", link.c_str()) != 0 && errno != EEXIST) {
      Report("warning: cannot link " + Quoted(link) + ": " + Why());
    }
  }
}

enum class Existing { kNone, kOurs, kSame, kRefused };

// What lies at `name` already, refusing what the toolkit must not replace.
Existing Inspect(int dir, const std::string& path, const std::string& name,
                 const std::string& text) {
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
  return old == text ? Existing::kSame : Existing::kOurs;
}

std::string TemporaryName() {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char random[8];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    const auto seed = static_cast<unsigned long>(getpid()) * 2654435761UL ^
                      static_cast<unsigned long>(time(nullptr));
    std::memcpy(random, &seed, sizeof random);
  }
  std::string name = ".pindrel-";
  for (const unsigned char byte : random) name += {kHex[byte >> 4], kHex[byte & 15]};
  return name + ".tmp";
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

}  // namespace

bool WriteEntryFile(Kind kind, const std::string& base, const std::string& text) {
  const Place place = PlaceOf(kind);
  if (place.directory.front() != '/') {
    Report("cannot tell where the menus go: neither HOME nor the XDG base directories are set");
    return false;
  }
  const Fd dir = OpenDirectory(place.directory);
  if (dir.get() < 0) return false;
  if (kind == Kind::kMenu) LinkGnomeMergeDirectory(place.directory);

  const std::string name = base + place.extension;
  const std::string path = place.directory + "/" + name;
  const Existing existing = Inspect(dir.get(), path, name, text);
  if (existing == Existing::kRefused) return false;
  if (existing == Existing::kSame) return true;

  std::string temporary;
  Fd out;
  for (int attempt = 0; attempt < 16 && out.get() < 0; ++attempt) {
    temporary = TemporaryName();
    out = Fd(openat(dir.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0 && errno != EEXIST) break;
  }
  if (out.get() < 0) {
    Report("cannot write " + Quoted(path) + ": " + Why());
    return false;
  }
  // A file that replaces an older one reaches the disk first, so that a crash keeps one of them.
  std::string failure;
  if (!WriteAll(out.get(), text) || (existing == Existing::kOurs && fsync(out.get()) != 0)) {
    failure = Why();
  }
  if (close(out.release()) != 0 && failure.empty()) failure = Why();
  if (failure.empty() && renameat(dir.get(), temporary.c_str(), dir.get(), name.c_str()) != 0) {
    failure = Why();
  }
  if (failure.empty()) return true;
  unlinkat(dir.get(), temporary.c_str(), 0);
  Report("cannot write " + Quoted(path) + ": " + failure);
  return false;
}

}  // namespace stkit
