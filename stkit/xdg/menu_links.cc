// The toolkit's links in the menu directories, read back and removed through directory handles.
#include "stkit/xdg/menu_links.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "stkit/common/report.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/link_index.h"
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

// Removes `name` from `dir` when it is a plain file that carries the mark and is still the one
// looked at. `*text` receives what it held. True when it is gone or was never there.
bool RemoveOwnFile(int dir, const std::string& directory, const std::string& name,
                   std::string* text, bool* ok) {
  // A name, never a path: what is removed lies in the folder that was opened.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    Report("left alone: " + Quoted(directory + "/" + name) + " is no name of the toolkit's");
    *ok = false;
    return false;
  }
  Fd file;
  const auto held = ReadMenuFile(dir, name, kLongestEntry, &file);
  const std::string path = directory + "/" + name;
  if (!held) {
    if (errno == ENOENT) return true;
    Report("left alone: " + Quoted(path) +
           (errno == ELOOP    ? std::string(" is a symbolic link")
            : errno == EISDIR ? std::string(" is not a plain file")
                              : ": " + Why()));
    *ok = false;
    return false;
  }
  if (!CarriesMark(*held)) {
    Report("left alone: " + Quoted(path) + " was not written by pindrel");
    *ok = false;
    return false;
  }
  if (text) *text = *held;
  ForgetFoundFiles();
  ForgetWrittenFiles();
  // Moved aside, then checked: a file that took the name since it was looked at goes back.
  const std::string aside = TemporaryName();
  if (renameat2(dir, name.c_str(), dir, aside.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == ENOENT) return true;
    if (errno == EINVAL || errno == ENOSYS) {  // a file system that cannot: checked, then removed
      if (IsFile(dir, name.c_str(), file) && unlinkat(dir, name.c_str(), 0) == 0) {
        TellFile(FileAction::kRemove, path, &*held);
        return true;
      }
      if (errno == ENOENT) return true;
    }
    Report("cannot remove " + Quoted(path) + ": " + Why());
    *ok = false;
    return false;
  }
  if (!IsFile(dir, aside.c_str(), file)) {
    renameat2(dir, aside.c_str(), dir, name.c_str(), RENAME_NOREPLACE);
    Report("left alone: " + Quoted(path) +
           " was put there by another program while it was removed");
    *ok = false;
    return false;
  }
  unlinkat(dir, aside.c_str(), 0);
  TellFile(FileAction::kRemove, path, &*held);
  return true;
}

}  // namespace

std::vector<std::string> FolderBases(const std::string& folder) {
  std::vector<std::string> path, bases;
  // Longer than any folder a link is made in (a path's length): no record of the toolkit's.
  if (folder.size() > PATH_MAX) return bases;
  for (std::size_t at = 0; !folder.empty() && at <= folder.size();) {
    const std::size_t end = std::min(folder.find('\\', at), folder.size());
    path.push_back(folder.substr(at, end - at));
    bases.push_back(EntryBaseName(path));
    at = end + 1;
  }
  return bases;
}

std::vector<FoundLink> FindLinks(const MenuPlaces& places, bool* ok) {
  std::vector<FoundLink> links;
  *ok = true;
  bool made = false;
  const std::string directory = places.DirectoryOf(Kind::kApplication);
  const Fd dir = OpenMenuDirectory(directory, places, false, &made);
  if (dir.get() < 0) {
    *ok = errno == ENOENT;
    return links;
  }
  for (const std::string& name : OwnNames(dir.get(), ".desktop")) {
    const std::string path = directory + "/" + name;
    // What this call wrote there is not read back.
    std::optional<std::string> text;
    if (const std::string* known = WrittenThisCall(path)) {
      text = *known;
    } else {
      Fd file;
      text = ReadMenuFile(dir.get(), name, kLongestEntry, &file);
      if (!text || !CarriesMark(*text)) continue;
      RememberFoundFile(path, *text);
    }
    links.push_back({name.substr(0, name.size() - 8), path, ReadEntryKeys(*text)});
  }
  return links;
}

std::optional<FoundLink> ReadLink(const std::string& base, const MenuPlaces& places) {
  const MutedReports muted;  // a folder that cannot be read has no link to give; its caller says so
  const auto text = ReadOwnFile(Kind::kApplication, base, places);
  if (!text) return std::nullopt;
  return FoundLink{base, places.DirectoryOf(Kind::kApplication) + "/" + base + ".desktop",
                   ReadEntryKeys(*text)};
}

bool RemoveLinkFiles(const FoundLink& link, const MenuPlaces& places) {
  bool ok = true, made = false;
  const std::string applications = places.DirectoryOf(Kind::kApplication);
  const std::string merged = places.DirectoryOf(Kind::kMenu);
  const std::string directories = places.DirectoryOf(Kind::kDirectoryEntry);
  const Fd applications_dir = OpenMenuDirectory(applications, places, false, &made);
  if (applications_dir.get() < 0) return false;
  // A removal that ends half-done leaves the index unstamped, so that the next one cleans after it.
  LinkIndex::Current(places).Unseal();
  // Hidden first: without its menu it would otherwise show among the programs of no category.
  Fd file;
  const std::string entry_name = link.base + ".desktop";
  const auto entry = ReadMenuFile(applications_dir.get(), entry_name, kLongestEntry, &file);
  if (entry && CarriesMark(*entry) && !ReadEntryKeys(*entry).hidden &&
      !WriteEntryFiles({{Kind::kApplication, link.base, HiddenEntry(*entry)}})) {
    return false;
  }
  std::set<std::string> folders;
  if (link.keys.record) {
    for (const std::string& base : FolderBases(link.keys.record->folder)) folders.insert(base);
  }
  const Fd merged_dir = OpenMenuDirectory(merged, places, false, &made);
  if (merged_dir.get() >= 0) {
    std::string menu;
    if (!RemoveOwnFile(merged_dir.get(), merged, link.base + ".menu", &menu, &ok)) return false;
    for (const std::string& base : MenuDirectories(menu)) folders.insert(base);
  } else if (errno != ENOENT) {
    return false;
  }
  if (!RemoveOwnFile(applications_dir.get(), applications, entry_name, nullptr, &ok)) return false;
  // The folders that another link lies in, or another menu file names, stay: as the index tells
  // when it can, else by every menu file.
  LinkIndex& index = LinkIndex::Current(places);
  bool told = true;
  for (auto folder = folders.begin(); told && folder != folders.end();) {
    const auto named = index.NamedByOthers(*folder, link.base);
    told = named.has_value();
    folder = named.value_or(false) ? folders.erase(folder) : std::next(folder);
  }
  if (!told && merged_dir.get() >= 0) {
    for (const std::string& name : OwnNames(merged_dir.get(), ".menu")) {
      Fd held;
      const auto text = ReadMenuFile(merged_dir.get(), name, kLongestEntry, &held);
      if (!text) continue;
      for (const std::string& base : MenuDirectories(*text)) folders.erase(base);
    }
  }
  const Fd directories_dir = OpenMenuDirectory(directories, places, false, &made);
  if (directories_dir.get() < 0) return ok && errno == ENOENT;
  for (const std::string& base : folders) {
    RemoveOwnFile(directories_dir.get(), directories, base + ".directory", nullptr, &ok);
  }
  return ok;
}

void RemoveTopLevelMenu(const std::string& base, const MenuPlaces& places, bool check_only) {
  const MutedReports muted;
  bool made = false, ok = true;
  const std::string merged = places.DirectoryOf(Kind::kMenu);
  const Fd merged_dir = OpenMenuDirectory(merged, places, false, &made);
  if (merged_dir.get() < 0) return;
  const std::string name = base + ".menu";
  if (check_only) {
    Fd file;
    const auto text = ReadMenuFile(merged_dir.get(), name, kLongestEntry, &file);
    if (text && CarriesMark(*text)) TellFile(FileAction::kRemove, merged + "/" + name, &*text);
    return;
  }
  RemoveOwnFile(merged_dir.get(), merged, name, nullptr, &ok);
}

}  // namespace stkit
