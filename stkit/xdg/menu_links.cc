// The toolkit's links in the menu directories, read back and removed through directory handles.
#include "stkit/xdg/menu_links.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/xdg/at_once.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/menu_store.h"
#include "text/ascii.h"

namespace stkit {
namespace {

// The names in `dir` that start with "pindrel-" and end with `extension`, in order.
std::vector<std::string> OwnNames(int dir, std::string_view extension) {
  std::vector<std::string> names;
  for (std::string& name : NamesIn(dir)) {
    if (name.starts_with("pindrel-") && name.ends_with(extension)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What the call read is forgotten when it is made, and when it ends: the files it removes are
// read anew.
struct ForgetReads {
  explicit ForgetReads(const MenuPlaces& menu) : places(menu) { places.reads->Forget(); }
  ~ForgetReads() { places.reads->Forget(); }
  ForgetReads(const ForgetReads&) = delete;
  ForgetReads& operator=(const ForgetReads&) = delete;
  const MenuPlaces& places;
};

// Removes `name` from `dir` when it is a plain file that carries the mark and is still the one
// looked at; with the option to check only, tells that it would. `*text` receives what it held.
// True when it is gone, was never there, or is a package's, which stays; false (in `status`) when
// it is left alone or cannot be removed.
bool RemoveOwnFile(int dir, const std::string& directory, const std::string& name,
                   std::string* text, Status* status) {
  // A name, never a path: what is removed lies in the folder that was opened.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return status->Fail(LeftAloneLine(directory + "/" + name, " is no name of the toolkit's"));
  }
  Fd file;
  const auto held = ReadMenuFile(dir, name, kLongestEntry, &file);
  const std::string path = directory + "/" + name;
  if (!held) {
    if (errno == ENOENT) return true;
    return status->Fail(LeftAlone(path));
  }
  if (!CarriesMark(*held)) return status->Fail(NotOursLine(path));
  // What a package installed stays: its link's own files are the package's to remove.
  if (IsPackageFile(*held) && !IsStagedCall()) return true;
  if (text) *text = *held;
  if (CurrentOptions().check_only) {
    TellFile(FileAction::kRemove, path, &*held);
    return true;
  }
  // Moved aside, then checked: a file that took the name since it was looked at goes back.
  const std::string aside = TemporaryName(name);
  unlinkat(dir, aside.c_str(), 0);  // a killed run's, under the lock
  if (renameat2(dir, name.c_str(), dir, aside.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == ENOENT) return true;
    if (errno == EINVAL || errno == ENOSYS) {  // a file system that cannot: checked, then removed
      if (IsFile(dir, name.c_str(), file) && unlinkat(dir, name.c_str(), 0) == 0) {
        TellFile(FileAction::kRemove, path, &*held);
        return true;
      }
      if (errno == ENOENT) return true;
    }
    return status->Fail("cannot remove " + Quoted(path) + ": " + Why());
  }
  if (!IsFile(dir, aside.c_str(), file)) {
    renameat2(dir, aside.c_str(), dir, name.c_str(), RENAME_NOREPLACE);
    return status->Fail(
        LeftAloneLine(path, " was put there by another program while it was removed"));
  }
  unlinkat(dir, aside.c_str(), 0);
  TellFile(FileAction::kRemove, path, &*held);
  return true;
}

// The folder path a link records, as names.
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (std::size_t at = 0; !folder.empty() && at <= folder.size();) {
    const std::size_t end = std::min(folder.find('\\', at), folder.size());
    names.push_back(folder.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// Removes the menu file `name` in `dir` when it still puts the entry `base` in the menu; `*named`
// receives the group files it named. True when it is gone, was never there, or is another's.
bool RemoveMenuOf(int dir, const std::string& directory, const std::string& name,
                  const std::string& base, std::vector<std::string>* named, Status* status) {
  Fd held;
  const auto text = ReadMenuFile(dir, name, kLongestEntry, &held);
  if (!text) {
    if (errno == ENOENT) return true;
    return status->Fail(LeftAlone(directory + "/" + name));
  }
  const auto entries = MenuEntries(*text);
  if (!CarriesMark(*text) || std::find(entries.begin(), entries.end(), base) == entries.end()) {
    return true;  // it puts another link there now
  }
  std::string removed;
  if (!RemoveOwnFile(dir, directory, name, &removed, status)) return false;
  const auto directories = MenuDirectories(removed);
  named->insert(named->end(), directories.begin(), directories.end());
  return true;
}

// How many groups deep `link` records that it lies.
std::size_t RecordedDepth(const FoundLink& link) {
  return link.keys.record ? FolderBases(link.keys.record->folder).size() : std::size_t{0};
}

// Removes the link `base`'s own group files deeper than `depth`, up to `deepest`, each that it
// can; false when one was left.
bool RemoveGroupLabels(int dir, const std::string& directory, const std::string& base,
                       std::size_t depth, std::size_t deepest, Status* status) {
  if (base.size() > kLongestLinkBase) return true;  // an earlier version's, which had none
  bool ok = true;
  for (std::size_t level = depth + 1; level <= deepest; ++level) {
    ok = RemoveOwnFile(dir, directory, GroupLabelName(base, level) + ".directory", nullptr,
                       status) &&
         ok;
  }
  return ok;
}

}  // namespace

std::vector<std::string> FolderBases(const std::string& folder) {
  std::vector<std::string> path, bases;
  // Longer than any folder a link is made in (a path's length): no record of the toolkit's.
  if (folder.size() > PATH_MAX) return bases;
  for (std::string& name : FolderNames(folder)) {
    path.push_back(std::move(name));
    bases.push_back(EntryBaseName(path));
  }
  return bases;
}

std::string PlaceOf(const FoundLink& link) {
  if (!IsSectionBaseName(link.base)) return link.base;
  if (!link.keys.record || link.keys.record->folder.empty() ||
      link.keys.record->folder.size() > PATH_MAX) {
    return "";
  }
  std::vector<std::string> path = FolderNames(link.keys.record->folder);
  path.push_back(link.keys.name);
  return EntryBaseName(path);
}

std::optional<std::vector<FoundLink>> FindLinks(const MenuPlaces& places, Status* status) {
  std::vector<FoundLink> links;
  std::set<std::string> listed;
  bool ok = true;
  for (const Kind kind : {Kind::kLink, Kind::kApplication}) {
    const std::string directory = places.DirectoryOf(kind);
    const int dir = CallDirectory(kind, places, status);
    if (dir < 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    std::vector<std::string> bases;
    if (kind == Kind::kLink) {
      for (const std::string& name : NamesIn(dir)) {
        if (!name.ends_with(".desktop")) continue;
        std::string base = "pindrel--" + name.substr(0, name.size() - 8);
        if (IsSectionBaseName(base) && MenuPlaces::NameOf(kind, base) == name) {
          bases.push_back(std::move(base));
        }
      }
      std::sort(bases.begin(), bases.end());
    } else {
      for (const std::string& name : OwnNames(dir, ".desktop")) {
        bases.push_back(name.substr(0, name.size() - 8));
      }
    }
    // The entries are read on several cores at once, and kept in the order of their names. A
    // link the call has read already is not read again.
    std::vector<std::string> paths;
    for (const std::string& base : bases) paths.push_back(places.PathOf(kind, base));
    std::vector<std::optional<std::pair<std::string, EntryKeys>>> read(bases.size());
    ForEachAtOnce(
        bases.size(), [] { return 0; },
        [&](int, std::size_t i) {
          if (places.reads->Find(paths[i])) return;
          Fd file;
          auto text = ReadMenuFile(dir, MenuPlaces::NameOf(kind, bases[i]), kLongestEntry, &file);
          if (!text || !CarriesMark(*text)) return;
          EntryKeys keys = ReadEntryKeys(*text);
          read[i].emplace(std::move(*text), std::move(keys));
        });
    for (std::size_t i = 0; i < bases.size(); ++i) {
      listed.insert(paths[i]);
      if (read[i]) {
        places.reads->Keep(paths[i], read[i]->first, std::move(read[i]->second));
      } else if (!places.reads->Find(paths[i])) {
        continue;
      }
      links.push_back({bases[i], paths[i], places.reads->KeysOf(paths[i]), kind});
    }
  }
  if (!ok) return std::nullopt;
  places.reads->Listed(std::move(listed));
  return links;
}

std::optional<FoundLink> ReadLink(Kind kind, const std::string& base, const MenuPlaces& places,
                                  Status* status) {
  const std::string path = places.PathOf(kind, base);
  if (places.reads->Find(path)) return FoundLink{base, path, places.reads->KeysOf(path), kind};
  if (places.reads->KnownMissing(path)) return std::nullopt;
  // Says why a folder that is there cannot be opened, when asked.
  Status unsaid;
  const int dir = CallDirectory(kind, places, status ? status : &unsaid);
  if (dir < 0) return std::nullopt;
  Fd file;
  const auto text = ReadMenuFile(dir, MenuPlaces::NameOf(kind, base), kLongestEntry, &file);
  if (!text || !CarriesMark(*text)) {
    if (status && (text || errno != ENOENT))
      status->Fail(text ? NotOursLine(path) : LeftAlone(path));
    return std::nullopt;
  }
  places.reads->Keep(path, *text);
  return FoundLink{base, path, places.reads->KeysOf(path), kind};
}

std::optional<FoundLink> ReadLinkOfId(const std::string& base, const MenuPlaces& places) {
  const Kind kind = EntryKindOf(base);
  auto link = ReadLink(kind, base, places);
  if (!link && kind != Kind::kApplication) link = ReadLink(Kind::kApplication, base, places);
  return link;
}

bool RemoveLinkFiles(const FoundLink& link, const MenuPlaces& places, Status* status,
                     const std::string& rewritten) {
  const ForgetReads forget(places);
  bool ok = true, made = false;
  const bool check_only = CurrentOptions().check_only;
  const std::string applications = places.DirectoryOf(link.kind);
  const std::string merged = places.DirectoryOf(Kind::kMenu);
  const std::string directories = places.DirectoryOf(Kind::kDirectoryEntry);
  const Fd applications_dir = OpenMenuDirectory(link.kind, places, false, &made, status);
  if (applications_dir.get() < 0) return false;
  // Hidden first: without its menu it would otherwise show among the programs of no category.
  Fd file;
  const std::string entry_name = MenuPlaces::NameOf(link.kind, link.base);
  const auto entry = ReadMenuFile(applications_dir.get(), entry_name, kLongestEntry, &file);
  if (!check_only && entry && CarriesMark(*entry) && !ReadEntryKeys(*entry).hidden &&
      !WriteEntryFiles({{link.kind, link.base, HiddenEntry(*entry)}}, places, status)) {
    return false;
  }
  std::vector<std::string> named;
  const Fd merged_dir = OpenMenuDirectory(Kind::kMenu, places, false, &made, status);
  const std::string place = PlaceOf(link);
  if (merged_dir.get() >= 0) {
    if (!place.empty() && place != rewritten &&
        !RemoveMenuOf(merged_dir.get(), merged, place + ".menu", link.base, &named, status)) {
      return false;
    }
  } else if (errno != ENOENT) {
    return false;
  }
  if (!RemoveOwnFile(applications_dir.get(), applications, entry_name, nullptr, status)) {
    return false;
  }
  const Fd directories_dir = OpenMenuDirectory(Kind::kDirectoryEntry, places, false, &made, status);
  if (directories_dir.get() < 0) return errno == ENOENT;
  // The link's own group files: those its menu named, and those of each depth it records, which
  // a removal that was stopped after its menu went still leaves.
  ok = RemoveGroupLabels(directories_dir.get(), directories, link.base, 0, RecordedDepth(link),
                         status);
  // Earlier versions shared a group's files among its links: one goes when no other menu file
  // names it, as every menu file tells.
  std::set<std::string> shared;
  if (!IsSectionBaseName(link.base)) {
    if (link.keys.record) {
      for (const std::string& base : FolderBases(link.keys.record->folder)) shared.insert(base);
    }
    // Its name is its groups' names and its title's, joined by '-': each group's file is named
    // by a part of it.
    for (std::size_t dash = link.base.find('-', sizeof "pindrel-" - 1); dash != std::string::npos;
         dash = link.base.find('-', dash + 1)) {
      shared.insert(link.base.substr(0, dash));
    }
  }
  for (const std::string& base : named) {
    if (base.starts_with(link.base + "--")) {
      ok =
          RemoveOwnFile(directories_dir.get(), directories, base + ".directory", nullptr, status) &&
          ok;
    } else {
      shared.insert(base);
    }
  }
  if (!shared.empty() && merged_dir.get() >= 0) {
    for (const std::string& name : OwnNames(merged_dir.get(), ".menu")) {
      if (name == rewritten + ".menu") continue;  // it names the new link's own group files
      Fd held;
      const auto text = ReadMenuFile(merged_dir.get(), name, kLongestEntry, &held);
      if (!text) continue;
      for (const std::string& base : MenuDirectories(*text)) shared.erase(base);
    }
  }
  for (const std::string& base : shared) {
    ok = RemoveOwnFile(directories_dir.get(), directories, base + ".directory", nullptr, status) &&
         ok;
  }
  return ok;
}

bool LeaveEarlierPlace(const FoundLink& link, const std::string& place, std::size_t depth,
                       const MenuPlaces& places, Status* status) {
  const ForgetReads forget(places);
  bool made = false;
  const std::string earlier = PlaceOf(link);
  const std::string merged = places.DirectoryOf(Kind::kMenu);
  std::vector<std::string> named;
  if (!earlier.empty() && earlier != place) {
    const Fd merged_dir = OpenMenuDirectory(Kind::kMenu, places, false, &made, status);
    if (merged_dir.get() >= 0 &&
        !RemoveMenuOf(merged_dir.get(), merged, earlier + ".menu", link.base, &named, status)) {
      return false;
    }
  }
  // The same entry, of the same desktop-file id, where the last version put it.
  if (link.kind != EntryKindOf(link.base)) {
    const std::string applications = places.DirectoryOf(link.kind);
    const Fd applications_dir = OpenMenuDirectory(link.kind, places, false, &made, status);
    if (applications_dir.get() < 0 && errno != ENOENT) return false;
    if (applications_dir.get() >= 0 &&
        !RemoveOwnFile(applications_dir.get(), applications,
                       MenuPlaces::NameOf(link.kind, link.base), nullptr, status)) {
      return false;
    }
  }
  const std::size_t deepest = RecordedDepth(link);
  if (deepest > depth) {
    const std::string directories = places.DirectoryOf(Kind::kDirectoryEntry);
    const Fd directories_dir =
        OpenMenuDirectory(Kind::kDirectoryEntry, places, false, &made, status);
    if (directories_dir.get() >= 0) {
      return RemoveGroupLabels(directories_dir.get(), directories, link.base, depth, deepest,
                               status);
    }
  }
  return true;
}

void RemoveEarlierIndex(const MenuPlaces& places) {
  Status unsaid;
  const int applications = CallDirectory(Kind::kApplication, places, &unsaid);
  if (applications < 0) return;
  const Fd index(openat(applications, ".pindrel", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (index.get() < 0) return;  // none, or something else that is not ours to judge
  const auto earlier = [](std::string_view name) {
    const bool bucket =
        (name.starts_with("links-") || name.starts_with("groups-")) && name.size() <= 9;
    const bool temporary = name.starts_with(".pindrel-") && name.ends_with(".tmp");
    return bucket || temporary || name == "stamp" || name == "unrecorded" || name == "icons";
  };
  for (const std::string& name : NamesIn(index.get())) {
    struct stat st;
    if (earlier(name) && fstatat(index.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
      unlinkat(index.get(), name.c_str(), 0);
    }
  }
  unlinkat(applications, ".pindrel", AT_REMOVEDIR);
}

void RemoveTopLevelMenu(const std::string& base, const std::vector<std::string>& entries,
                        const MenuPlaces& places, bool check_only) {
  const ForgetReads forget(places);
  Status unsaid;
  bool made = false;
  const std::string merged = places.DirectoryOf(Kind::kMenu);
  const Fd merged_dir = OpenMenuDirectory(Kind::kMenu, places, false, &made, &unsaid);
  if (merged_dir.get() < 0) return;
  const std::string name = base + ".menu";
  Fd file;
  const auto text = ReadMenuFile(merged_dir.get(), name, kLongestEntry, &file);
  if (!text || !CarriesMark(*text)) return;
  const auto included = MenuEntries(*text);
  if (std::none_of(included.begin(), included.end(), [&](const std::string& id) {
        return std::find(entries.begin(), entries.end(), id) != entries.end();
      })) {
    return;
  }
  if (check_only) {
    TellFile(FileAction::kRemove, merged + "/" + name, &*text);
    return;
  }
  RemoveOwnFile(merged_dir.get(), merged, name, nullptr, &unsaid);
}

}  // namespace stkit
