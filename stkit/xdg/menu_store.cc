// The menu directories under the XDG base directories, written through directory handles so that
// every file lands where it was meant to, whole.
#include "stkit/xdg/menu_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/menu_places.h"
#include "text/hex.h"

namespace stkit {
namespace {

// Clients that name the merge directory after their root menu file find the merged menus through
// these links, made as xdg-desktop-menu makes GNOME's when nothing is there yet: GNOME's menu
// library (gnome-applications.menu, on Debian) and Cinnamon's, whose session sets no menu prefix
// (cinnamon-applications.menu). MATE's makes its own link; the other desktops merge
// applications-merged itself.
void LinkMergeDirectories(const std::string& merged, Status* status) {
  const std::string menus = merged.substr(0, merged.rfind('/'));
  for (const char* name : {"gnome-applications-merged", "cinnamon-applications-merged"}) {
    const std::string link = menus + "/" + name;
    struct stat st;
    if (lstat(link.c_str(), &st) != 0 && errno == ENOENT) {
      if (symlink("applications-merged", link.c_str()) != 0 && errno != EEXIST) {
        status->Warn("warning: cannot link " + Quoted(link) + ": " + Why());
      }
    }
  }
}

enum class Existing { kNone, kOurs, kSame, kRefused };

// What lies at `name` already, refusing what the toolkit must not replace. A file of ours stays
// open in `*ours`, so that only that very file is replaced later; when a journal takes what is
// done, `*before` gets its text. A refusal says why in `status`.
Existing Inspect(int dir, const std::string& path, const std::string& name, const std::string& text,
                 Fd* ours, std::optional<std::string>* before, Status* status) {
  Fd fd;
  // Enough to compare with `text` (and a package's mark), and to see the mark on the first line;
  // all of it for the journal.
  const std::size_t limit =
      Journaling() ? std::max(text.size() + 1, kLongestEntry) : text.size() + 64;
  const auto old = dir < 0 ? std::nullopt : ReadMenuFile(dir, name, limit, &fd);
  if (!old) {
    if (dir < 0 || errno == ENOENT) return Existing::kNone;
    status->Fail(LeftAlone(path));
    return Existing::kRefused;
  }
  if (!CarriesMark(*old)) {
    status->Fail(NotOursLine(path));
    return Existing::kRefused;
  }
  if (*old == text) return Existing::kSame;
  // A package's file is the package's to change: one that says what this call would write is
  // left as it is, any other refused.
  if (IsPackageFile(*old) && !IsStagedCall()) {
    if (WithoutPackageMark(*old) == text) return Existing::kSame;
    status->Fail(PackageFileLine(path));
    return Existing::kRefused;
  }
  if (before) *before = *old;
  *ours = std::move(fd);
  return Existing::kOurs;
}

constexpr char kTemporaryPrefix[] = ".pindrel-";
constexpr char kTemporarySuffix[] = ".tmp";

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

// Writes `target`'s text to a temporary file beside it and puts that in place. False (in `status`)
// on failure.
bool Write(Target& target, Status* status) {
  const int dir = target.dir;
  const std::string temporary = TemporaryName(target.name);
  Fd out = MakeTemporary(dir, temporary);
  if (out.get() < 0) {
    return status->Fail("cannot write " + Quoted(target.path) + ": " + Why());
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
    target.existing = Inspect(dir, target.path, target.name, text, &target.ours, nullptr, status);
    if (target.existing == Existing::kRefused || target.existing == Existing::kSame) {
      unlinkat(dir, temporary.c_str(), 0);
      return target.existing == Existing::kSame;
    }
  }
  if (failure.empty()) return true;
  unlinkat(dir, temporary.c_str(), 0);
  return status->Fail("cannot write " + Quoted(target.path) + ": " + failure);
}

}  // namespace

std::string TemporaryName(const std::string& name) {
  // FNV-1a: the name needs only to differ from the names of the other files a run writes there.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  }
  std::string text = kTemporaryPrefix;
  for (int shift = 60; shift >= 0; shift -= 4)
    text.push_back(text::kHexDigits[(hash >> shift) & 15]);
  return text + kTemporarySuffix;
}

Fd MakeTemporary(int dir, const std::string& temporary) {
  Fd out(
      openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  struct stat st;
  if (out.get() < 0 && errno == EEXIST &&
      fstatat(dir, temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
      st.st_uid == geteuid() && unlinkat(dir, temporary.c_str(), 0) == 0) {
    out = Fd(
        openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  }
  return out;
}

bool WriteEntryFiles(const std::vector<EntryFile>& given, const MenuPlaces& menu, Status* status) {
  const MenuPlaces* places = &menu;
  const bool check_only = CurrentOptions().check_only;
  // A package build's files say that they are a package's.
  std::vector<EntryFile> staged;
  if (IsStagedCall()) {
    staged = given;
    for (EntryFile& file : staged) file.text = AsPackageFile(file.text);
  }
  const std::vector<EntryFile>& files = IsStagedCall() ? staged : given;
  // Every name is looked at before anything is written, so that a refusal writes nothing.

  std::vector<Target> targets;
  for (const EntryFile& file : files) {
    const std::string directory = places->DirectoryOf(file.kind);
    Target& target = targets.emplace_back();
    target.file = &file;
    target.directory = directory;
    target.name = MenuPlaces::NameOf(file.kind, file.base);
    target.path = directory + "/" + target.name;
    // What the call read there already, as it would write it, is not read again.
    if (const std::string* read = places->reads->Find(target.path); read && *read == file.text) {
      target.existing = Existing::kSame;
      continue;
    }
    const int dir = CallDirectory(file.kind, *places, status, !check_only);
    if (dir < 0 && !(check_only && errno == ENOENT)) return false;
    target.dir = dir;
    target.existing =
        Inspect(dir, target.path, target.name, file.text, &target.ours, &target.before, status);
    if (target.existing == Existing::kRefused) return false;
    if (target.existing == Existing::kSame) places->reads->Keep(target.path, file.text);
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
    if (target.file->kind == Kind::kMenu && !IsStagedCall()) {
      LinkMergeDirectories(target.directory, status);
    }
    if (target.existing != Existing::kSame) {
      if (!Write(target, status)) return false;
      places->reads->Keep(target.path, target.file->text);
    }
    tell();
  }
  return true;
}

std::optional<std::string> ReadOwnFile(Kind kind, const std::string& base,
                                       const MenuPlaces& places) {
  const std::string path = places.PathOf(kind, base);
  if (const std::string* read = places.reads->Find(path)) return *read;
  if (places.reads->KnownMissing(path)) return std::nullopt;
  Status unsaid;
  const int dir = CallDirectory(kind, places, &unsaid);
  if (dir < 0) return std::nullopt;
  Fd held;
  auto text = ReadMenuFile(dir, MenuPlaces::NameOf(kind, base), kLongestEntry, &held);
  if (!text || !CarriesMark(*text)) return std::nullopt;
  places.reads->Keep(path, *text);
  return text;
}

FileState LookAtEntryFile(const EntryFile& file, const MenuPlaces& places) {
  const std::string path = places.PathOf(file.kind, file.base);
  // What a staged call writes says it is a package's; a package's file that says what this call
  // would write is as good as its own.
  const auto same = [&](const std::string& there) {
    return IsStagedCall() ? there == AsPackageFile(file.text)
                          : there == file.text ||
                                (IsPackageFile(there) && WithoutPackageMark(there) == file.text);
  };
  if (const std::string* read = places.reads->Find(path)) {
    return same(*read) ? FileState::kSame : FileState::kDiffers;
  }
  Status unsaid;
  const int dir = CallDirectory(file.kind, places, &unsaid);
  if (dir < 0) return FileState::kMissing;
  Fd held;
  // Room for the package's mark.
  const auto text =
      ReadMenuFile(dir, MenuPlaces::NameOf(file.kind, file.base), file.text.size() + 64, &held);
  if (!text) return errno == ENOENT ? FileState::kMissing : FileState::kForeign;
  if (!CarriesMark(*text)) return FileState::kForeign;
  if (!same(*text)) return FileState::kDiffers;
  places.reads->Keep(path, *text);
  return FileState::kSame;
}

}  // namespace stkit
