// The toolkit's two calls on freedesktop systems: program groups are submenus of the user's
// applications menu, and shell links are desktop entries in them.
#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stkit/common/link_life.h"
#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/stkit432.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/icons.h"
#include "stkit/xdg/launch.h"
#include "stkit/xdg/link_index.h"
#include "stkit/xdg/menu_links.h"
#include "stkit/xdg/menu_places.h"
#include "stkit/xdg/menu_store.h"
#include "text/ansi.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace stkit {
namespace {

// `text` from the locale's charset as UTF-8; false (reported, naming `role`) when it is not valid.
bool ToUtf8(const char* text, const char* role, std::string* utf8) {
  *utf8 = charset::AnsiToUtf8(text ? text : "");
  if (charset::IsValidUtf8(*utf8)) return true;
  Report(InvalidTextRefusal(role, text));
  return false;
}

// A folder path from the locale's charset as UTF-8, its names joined by '\'. The separators are
// found on the bytes before the names are converted: in some charsets (Shift_JIS) the byte of '\'
// converts to another character. False (reported) when a name is not valid text in the charset.
bool FolderToUtf8(const char* text, std::string* utf8) {
  utf8->clear();
  bool first = true;
  for (const std::string_view name : charset::SplitAnsi(text ? text : "", "\\/")) {
    const std::string converted = charset::AnsiToUtf8(name);
    if (!charset::IsValidUtf8(converted) || converted.find_first_of("\\/") != std::string::npos) {
      Report(InvalidTextRefusal("folder", UserFolder(text)));
      return false;
    }
    if (!first) utf8->push_back('\\');
    utf8->append(converted);
    first = false;
  }
  return true;
}

// The directory entry of each submenu along `path`, for `files`; returns their base names.
std::vector<std::string> Submenus(const std::vector<std::string>& path,
                                  std::vector<EntryFile>* files) {
  std::vector<std::string> prefix, bases;
  for (const std::string& name : path) {
    prefix.push_back(name);
    bases.push_back(EntryBaseName(prefix));
    files->push_back({Kind::kDirectoryEntry, bases.back(), DirectoryEntry(name)});
  }
  return bases;
}

int CreateShellFolder(const char* group_text) {
  std::string group, refusal;
  if (!FolderToUtf8(group_text, &group)) return 0;
  const auto path = ResolveGroup(group, System::kFreedesktop, &refusal);
  if (!path) {
    Report(refusal);
    return 0;
  }
  std::vector<EntryFile> files;
  Submenus(*path, &files);
  return WriteEntryFiles(files) ? 1 : 0;
}

// The icon of the toolkit's entry `base`, and whether it runs in a terminal, when the toolkit chose
// them from the system's files for the same `location`: a link keeps them, so that an entry
// changes only when what it was made from does, not when another program's entry comes or goes.
// Nothing when there is none to keep.
std::optional<LinkTraits> KeptTraits(const std::string& base, const std::string& location) {
  const auto places = FindMenuPlaces();
  if (!places) return std::nullopt;
  const MutedReports muted;
  const auto text = ReadOwnFile(Kind::kApplication, base, *places);
  if (!text) return std::nullopt;
  const EntryKeys keys = ReadEntryKeys(*text);
  if (!keys.record || !keys.record->chosen_icon || keys.record->location != location ||
      keys.icon.empty() || !charset::IsValidUtf8(keys.icon) || IconRefusal(keys.icon)) {
    return std::nullopt;
  }
  return LinkTraits{keys.icon, keys.terminal};
}

// The files of a link, as CreateShellLink makes them.
struct LinkFiles {
  std::vector<EntryFile> files;
  std::string base;  // of the link's own files
  std::vector<std::string> command;
  std::vector<std::string> folders;  // the base names of its folders' directory entries
  bool has_menu = false;             // a link without a group has none
};

// "/usr/bin/vim /etc/motd" starts vim with /etc/motd, as a Windows shortcut's Target does. Split
// once a process for each location: a listing asks for every section's.
const SplitLocation& SplitOnce(const std::string& location, const std::string& arguments) {
  static std::map<std::pair<std::string, std::string>, SplitLocation> split;
  const auto key = std::pair(location, arguments);
  if (const auto known = split.find(key); known != split.end()) return known->second;
  return split[key] = SplitTarget(
             location, arguments,
             [](const std::string& path) {
               struct stat st;
               return stat(path.c_str(), &st) == 0;
             },
             [](const std::string& path) { return IsProgramFile(path); });
}

// The files of the link `title` in `folder`; nothing (reported) when the link cannot be made.
std::optional<LinkFiles> BuildLink(const char* folder_text, const char* title_text,
                                   const char* location_text, const char* arguments_text,
                                   IconMemory* memory) {
  std::string folder, title, location, arguments, refusal;
  if (!FolderToUtf8(folder_text, &folder) || !ToUtf8(title_text, "link title", &title) ||
      !ToUtf8(location_text, "link location", &location) ||
      !ToUtf8(arguments_text, "link arguments", &arguments)) {
    return std::nullopt;
  }
  const SplitLocation& target = SplitOnce(location, arguments);
  const auto link =
      ResolveLink(folder, title, target.location, target.arguments, System::kFreedesktop, &refusal);
  if (!link) {
    Report(refusal);
    return std::nullopt;
  }
  LinkFiles made;
  made.command = LaunchCommand(link->location, link->arguments);
  const std::vector<std::string> submenus = Submenus(link->submenus, &made.files);
  made.folders = submenus;
  std::vector<std::string> path = link->submenus;
  path.push_back(link->title);
  made.base = EntryBaseName(path);
  // The menu before the entry: until the entry exists it names nothing, and an empty submenu
  // stays hidden. A link without a group has no menu: every desktop lists it where it lists the
  // programs of no category ("Other"), where some (Cinnamon's menu) would list no entry of the
  // menu's top.
  if (!submenus.empty()) {
    made.files.push_back({Kind::kMenu, made.base, MenuFile(submenus, made.base + ".desktop")});
    made.has_menu = true;
  }
  const auto& section = CurrentOptions().section;
  std::string joined;
  for (const std::string& name : link->submenus) joined += (joined.empty() ? "" : "\\") + name;
  LinkRecord record{section.value_or(""), joined, link->location, CurrentOptions().owner};
  // The icon the section names is refused as any value is; one taken from the system's files that
  // no entry could carry is passed over.
  const auto& chosen = CurrentOptions().icon;
  if (chosen && !charset::IsValidUtf8(*chosen)) {
    Report(InvalidTextRefusal("link icon", *chosen));
    return std::nullopt;
  }
  if (const auto icon_refusal = chosen ? IconRefusal(*chosen) : std::nullopt) {
    Report(*icon_refusal);
    return std::nullopt;
  }
  // A terminal program's own entry says so, as it says its icon: the link runs it in one too.
  record.chosen_icon = !chosen;
  LinkTraits traits;
  if (auto kept = KeptTraits(made.base, link->location)) {
    traits = std::move(*kept);
  } else {
    traits = ChooseLinkTraits(link->location, memory);
    if (!charset::IsValidUtf8(traits.icon) || IconRefusal(traits.icon)) {
      traits.icon = "application-x-executable";
    }
  }
  if (chosen) traits.icon = *chosen;
  const std::string& icon = traits.icon;
  made.files.push_back({Kind::kApplication, made.base,
                        ApplicationEntry(link->title, made.command, section ? &record : nullptr,
                                         icon, traits.terminal)});
  return made;
}

// `argv` as a line that a shell would run as it stands.
std::string ShellLine(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line.push_back(' ');
    line += "'";
    for (const char c : argument) line += c == '\'' ? std::string("'\\''") : std::string(1, c);
    line += "'";
  }
  return line;
}

std::string AnsiText(const std::string& utf8) { return charset::ToAnsi(charset::DecodeUtf8(utf8)); }

// The user's (or every user's) applications menu, as the life of links sees it.
class MenuLinks {
 public:
  using Plan = LinkFiles;
  using Found = FoundLink;
  static constexpr const char* kAnyLocation = "/";

  std::optional<Plan> PlanLink(const char* folder, const char* title, const char* location,
                               const char* arguments) {
    if (!Places()) return BuildLink(folder, title, location, arguments, nullptr);
    LinkIndex& index = LinkIndex::Current(*places_);
    IconMemory memory{index.ReadState(kIconMemoryFile), places_->DirectoryOf(Kind::kApplication),
                      index.Generation(), nullptr};
    if (writes_ && !CurrentOptions().check_only) {
      memory.keep = [&index](const std::string& text) { index.WriteState(kIconMemoryFile, text); };
    }
    return BuildLink(folder, title, location, arguments, &memory);
  }

  /// At the start of each call: what an earlier call wrote is read again. For the calls that
  /// write: the index is asked anew, and a whole reading of the menu rebuilds it.
  explicit MenuLinks(bool writes = false) : writes_(writes) {
    ForgetWrittenFiles();
    if (writes_ && Places()) LinkIndex::Current(*places_).BeginCall();
  }

  bool Write(const Plan& link) {
    const Options& options = CurrentOptions();
    if (options.check_only) TellStart("run", ShellLine(link.command));
    if (!WriteEntryFiles(link.files)) return false;
    if (Places()) LinkIndex::Current(*places_).Added(options.section, link.base, link.folders);
    // A link without a group has no menu file; an earlier toolkit's, which put it at the menu's
    // top, goes now that the entry lists it where the programs of no category are.
    if (Places() && !link.has_menu) RemoveTopLevelMenu(link.base, *places_, options.check_only);
    return true;
  }

  std::vector<Found> Links(bool* ok) {
    if (!Places()) {
      *ok = false;
      return {};
    }
    LinkIndex::Current(*places_).BeginScan();
    return FindLinks(*places_, ok);
  }

  std::optional<std::vector<Found>> IndexedLinks(const std::optional<std::string>& section,
                                                 const Plan* place) {
    if (!Places()) return std::nullopt;
    const auto bases = LinkIndex::Current(*places_).Candidates(section, place != nullptr);
    if (!bases) return std::nullopt;
    std::vector<Found> found;
    for (const std::string& base : *bases) {
      auto link = ReadLink(base, *places_);
      if (!link) continue;
      const auto recorded = RecordedSection(*link);
      if (recorded ? section && charset::EqualsIgnoringAsciiCase(*recorded, *section)
                   : place && AtPlace(*link, *place)) {
        found.push_back(std::move(*link));
      }
    }
    return found;
  }

  void Reindex(const std::vector<Found>& links) {
    if (writes_ && Places()) LinkIndex::Current(*places_).Rebuild(links);
  }

  /// At the end of a call that wrote and did not fail.
  void Seal() {
    if (Places()) LinkIndex::Current(*places_).Seal();
  }

  std::optional<std::string> RecordedSection(const Found& link) const {
    if (!link.keys.record) return std::nullopt;
    return link.keys.record->section;
  }
  bool SameFile(const Found& link, const Plan& plan) const { return link.base == plan.base; }
  bool AtPlace(const Found& link, const Plan& plan) const { return link.base == plan.base; }
  bool Unchanged(const Found&, const Plan& plan) {
    for (const EntryFile& file : plan.files) {
      if (!Places() || LookAtEntryFile(file, *places_) != FileState::kSame) return false;
    }
    return true;
  }
  bool Remove(const Found& link) {
    if (!Places() || !RemoveLinkFiles(link, *places_)) return false;
    LinkIndex::Current(*places_).Removed(
        RecordedSection(link), link.base,
        link.keys.record ? FolderBases(link.keys.record->folder) : std::vector<std::string>{});
    return true;
  }
  std::string PathOf(const Found& link) const { return link.path; }
  ListedLink Describe(const Found& link) const {
    const LinkRecord record = link.keys.record.value_or(LinkRecord{});
    return {AnsiText(record.section), AnsiText(record.folder),
            AnsiText(link.keys.name), AnsiText(record.location),
            AnsiText(link.path),      AnsiText(record.owner.value_or(""))};
  }
  std::string Where() { return Places() ? places_->DirectoryOf(Kind::kApplication) : ""; }

 private:
  // Where the menu lies, found once; false (reported) when it cannot be told.
  bool Places() {
    if (!places_) places_ = FindMenuPlaces();
    return places_.has_value();
  }
  std::optional<MenuPlaces> places_;
  bool writes_;
};

static_assert(LinkStore<MenuLinks>);

}  // namespace
}  // namespace stkit

extern "C" {

__attribute__((visibility("default"))) int fCreateShellFolder(const char* group) {
  const stkit::MenuLock lock;
  stkit::MenuLinks store(true);
  const int made = stkit::CreateShellFolder(group);
  if (made) store.Seal();
  return made;
}

__attribute__((visibility("default"))) int fCreateShellLink(const char* folder, const char* title,
                                                            const char* location,
                                                            const char* arguments) {
  const stkit::MenuLock lock;
  stkit::MenuLinks store(true);
  const int made = stkit::CreateLink(store, folder, title, location, arguments);
  if (made) store.Seal();
  return made;
}

__attribute__((visibility("default"))) void stkitSetOptions(int options, const char* section) {
  stkit::SetCurrentOptions(options, section);
}

__attribute__((visibility("default"))) void stkitSetIcon(const char* icon) {
  stkit::SetCurrentIcon(icon);
}

__attribute__((visibility("default"))) void stkitSetTarget(const char* data, const char* config,
                                                           const char* root) {
  stkit::SetCurrentTarget(data, config, root, stkit::AbsolutePath);
}

__attribute__((visibility("default"))) void stkitSetJournal(StkitFileVisitor visit, void* context) {
  stkit::SetCurrentJournal(visit, context);
}

__attribute__((visibility("default"))) int stkitLinkState(const char* folder, const char* title,
                                                          const char* location,
                                                          const char* arguments) {
  stkit::MenuLinks store;
  return stkit::LinkState(store, folder, title, location, arguments);
}

__attribute__((visibility("default"))) int stkitRemoveLink(const char* folder, const char* title) {
  const stkit::MenuLock lock;
  stkit::MenuLinks store(true);
  const int removed = stkit::RemoveLink(store, folder, title);
  if (removed >= 0) store.Seal();
  return removed;
}

__attribute__((visibility("default"))) int stkitListLinks(StkitLinkVisitor visit, void* context) {
  stkit::MenuLinks store;
  return stkit::ListLinks(store, stkit::LinkVisitor(visit, context));
}

__attribute__((visibility("default"))) int stkitListOwnedLinks(StkitOwnedLinkVisitor visit,
                                                               void* context) {
  stkit::MenuLinks store;
  return stkit::ListLinks(store, stkit::OwnedLinkVisitor(visit, context));
}

__attribute__((visibility("default"))) void stkitSetOwner(const char* owner) {
  stkit::SetCurrentOwner(owner);
}
}
