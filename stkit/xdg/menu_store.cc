// The menu directories under the XDG base directories, written through directory handles so that
// every file lands where it was meant to, whole.
#include "stkit/xdg/menu_store.h"

#include <dirent.h>
#include <fcntl.h>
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
#include <unordered_map>
#include <utility>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/link_index.h"
#include "stkit/xdg/menu_places.h"
#include "text/hex.h"

namespace stkit {
namespace {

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
// open in `*ours`, so that only that very file is replaced later; when a journal takes what is
// done, `*before` gets its text.
Existing Inspect(int dir, const std::string& path, const std::string& name, const std::string& text,
                 Fd* ours, std::optional<std::string>* before = nullptr) {
  Fd fd;
  // Enough to compare with `text`, and to see the marker on the first line; all of it for the
  // journal.
  const std::size_t limit =
      Journaling() ? std::max(text.size() + 1, kLongestEntry) : text.size() + 1;
  const auto old = dir < 0 ? std::nullopt : ReadMenuFile(dir, name, limit, &fd);
  if (!old) {
    if (dir < 0 || errno == ENOENT) return Existing::kNone;
    Report("left alone: " + Quoted(path) +
           (errno == ELOOP    ? std::string(" is a symbolic link")
            : errno == EISDIR ? std::string(" is not a plain file")
                              : ": " + Why()));
    return Existing::kRefused;
  }
  if (!CarriesMark(*old)) {
    Report("left alone: " + Quoted(path) + " was not written by pindrel");
    return Existing::kRefused;
  }
  if (*old == text) return Existing::kSame;
  if (before) *before = *old;
  *ours = std::move(fd);
  return Existing::kOurs;
}

// The files this process found holding what it would write, by path.
std::unordered_map<std::string, std::string>& FoundTexts() {
  static std::unordered_map<std::string, std::string> found;
  return found;
}
bool SameAsFound(const std::string& path, const std::string& text) {
  const auto known = FoundTexts().find(path);
  return known != FoundTexts().end() && known->second == text;
}
void FoundSame(const std::string& path, const std::string& text) { FoundTexts()[path] = text; }

// The files that this call wrote, which it takes as written, by path.
std::unordered_map<std::string, std::string>& WrittenTexts() {
  static std::unordered_map<std::string, std::string> written;
  return written;
}

}  // namespace

void ForgetFoundFiles() { FoundTexts().clear(); }

void ForgetWrittenFiles() { WrittenTexts().clear(); }

void RememberFoundFile(const std::string& path, const std::string& text) { FoundSame(path, text); }

const std::string* WrittenThisCall(const std::string& path) {
  const auto written = WrittenTexts().find(path);
  return written == WrittenTexts().end() ? nullptr : &written->second;
}

namespace {

constexpr char kTemporaryPrefix[] = ".pindrel-";
constexpr char kTemporarySuffix[] = ".tmp";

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

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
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
  int dir = -1;  // the open `directory`, when it is written
  Existing existing;
  Fd ours;                            // what lies at the name, when it is a file of ours
  std::optional<std::string> before;  // its text, for the journal
};

// Writes `target`'s text to a temporary file beside it and puts that in place. False (reported)
// on failure.
bool Write(Target& target) {
  ForgetFoundFiles();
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
    if (PutInPlace(dir, temporary.c_str(), target.name.c_str(), target.ours)) {
      WrittenTexts()[target.path] = text;
      return true;
    }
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

void RemoveStaleTemporaries(int dir) {
  const time_t now = time(nullptr);
  for (const std::string& name : NamesIn(dir)) {
    const long writer = TemporaryWriter(name);
    struct stat st;
    if (writer < 0 || writer == getpid() ||
        fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid()) {
      continue;
    }
    const bool gone = writer > 0 && kill(static_cast<pid_t>(writer), 0) != 0 && errno == ESRCH;
    if (gone || now - st.st_mtime > 60) unlinkat(dir, name.c_str(), 0);
  }
}

std::string TemporaryName() {
  unsigned char random[8];
  if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    const auto seed = static_cast<unsigned long>(getpid()) * 2654435761UL ^
                      static_cast<unsigned long>(time(nullptr));
    std::memcpy(random, &seed, sizeof random);
  }
  std::string name = kTemporaryPrefix + std::to_string(getpid()) + "-";
  for (const unsigned char byte : random)
    name += {charset::kHexDigits[byte >> 4], charset::kHexDigits[byte & 15]};
  return name + kTemporarySuffix;
}

bool WriteEntryFiles(const std::vector<EntryFile>& files) {
  const auto places = FindMenuPlaces();
  if (!places) return false;
  const bool check_only = CurrentOptions().check_only;
  // Every name is looked at before anything is written, so that a refusal writes nothing.
  std::map<std::string, Fd> directories;
  std::vector<Target> targets;
  for (const EntryFile& file : files) {
    const std::string directory = places->DirectoryOf(file.kind);
    Target& target = targets.emplace_back();
    target.file = &file;
    target.directory = directory;
    target.name = file.base + MenuPlaces::ExtensionOf(file.kind);
    target.path = directory + "/" + target.name;
    // A file that this process found as it would write it is not read again (the group's
    // directory entry, which the group's call and the link's both name), nor its directory opened.
    if (SameAsFound(target.path, file.text)) {
      target.existing = Existing::kSame;
      continue;
    }
    Fd& dir = directories[directory];
    bool made = false;
    if (dir.get() < 0) {
      dir = OpenMenuDirectory(directory, *places, !check_only, &made);
      if (dir.get() < 0 && !(check_only && errno == ENOENT)) return false;
    }
    target.dir = dir.get();
    target.existing =
        Inspect(dir.get(), target.path, target.name, file.text, &target.ours, &target.before);
    if (target.existing == Existing::kRefused) return false;
    if (target.existing == Existing::kSame) FoundSame(target.path, file.text);
  }
  for (Target& target : targets) {
    // Each file is told once, though the group's call and the link's both name it.
    const auto tell = [&target] {
      if (target.existing == Existing::kSame) {
        TellFile(FileAction::kUnchanged, target.path);
      } else {
        TellFile(target.existing == Existing::kOurs ? FileAction::kReplace : FileAction::kWrite,
                 target.path, target.before ? &*target.before : nullptr, &target.file->text);
      }
    };
    if (check_only) {
      tell();
      continue;
    }
    if (target.file->kind == Kind::kMenu && !places->staged) {
      LinkMergeDirectories(target.directory);
    }
    if (target.existing != Existing::kSame) {
      // A call that ends half-done leaves the index unstamped, so that the next one cleans after
      // it.
      LinkIndex::Current(*places).Unseal();
      if (!Write(target)) return false;
    }
    tell();
  }
  return true;
}

namespace {

// The menu directory of `kind`, open; kept open for the process's next look, since a listing
// looks at every section's files. -1 when it is not there.
int LookedAtDirectory(Kind kind, const MenuPlaces& places) {
  static std::map<std::string, Fd> opened;
  const std::string directory = places.DirectoryOf(kind);
  Fd& dir = opened[directory];
  if (dir.get() < 0) {
    bool made = false;
    dir = OpenMenuDirectory(directory, places, false, &made);
  }
  return dir.get();
}

}  // namespace

std::optional<std::string> ReadOwnFile(Kind kind, const std::string& base,
                                       const MenuPlaces& places) {
  const int dir = LookedAtDirectory(kind, places);
  if (dir < 0) return std::nullopt;
  const std::string name = base + MenuPlaces::ExtensionOf(kind);
  const std::string path = places.DirectoryOf(kind) + "/" + name;
  if (const auto found = FoundTexts().find(path); found != FoundTexts().end()) return found->second;
  Fd held;
  auto text = ReadMenuFile(dir, name, kLongestEntry, &held);
  if (!text || !CarriesMark(*text)) return std::nullopt;
  // What the call then compares with what it would write is not read again.
  FoundSame(path, *text);
  return text;
}

FileState LookAtEntryFile(const EntryFile& file, const MenuPlaces& places) {
  const std::string directory = places.DirectoryOf(file.kind);
  const int dir = LookedAtDirectory(file.kind, places);
  if (dir < 0) return FileState::kMissing;
  const std::string name = file.base + MenuPlaces::ExtensionOf(file.kind);
  if (SameAsFound(directory + "/" + name, file.text)) return FileState::kSame;
  Fd held;
  const auto text = ReadMenuFile(dir, name, file.text.size() + 1, &held);
  if (!text) return errno == ENOENT ? FileState::kMissing : FileState::kForeign;
  if (!CarriesMark(*text)) return FileState::kForeign;
  if (*text != file.text) return FileState::kDiffers;
  FoundSame(directory + "/" + name, file.text);
  return FileState::kSame;
}

}  // namespace stkit
