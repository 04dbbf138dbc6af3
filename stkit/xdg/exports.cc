// The toolkit's two calls on freedesktop systems: program groups are submenus of the user's
// applications menu, and shell links are desktop entries in them.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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
  *utf8 = text::AnsiToUtf8(text ? text : "");
  if (text::IsValidUtf8(*utf8)) return true;
  Report(InvalidTextRefusal(role, text));
  return false;
}

// A folder path from the locale's charset as UTF-8, its names joined by '\'. The separators are
// found on the bytes before the names are converted: in some charsets (Shift_JIS) the byte of '\'
// converts to another character. False (reported) when a name is not valid text in the charset.
bool FolderToUtf8(const char* text, std::string* utf8) {
  utf8->clear();
  bool first = true;
  for (const std::string_view name : text::SplitAnsi(text ? text : "", "\\/")) {
    const std::string converted = text::AnsiToUtf8(name);
    if (!text::IsValidUtf8(converted) || converted.find_first_of("\\/") != std::string::npos) {
      Report(InvalidTextRefusal("folder", UserFolder(text)));
      return false;
    }
    if (!first) utf8->push_back('\\');
    utf8->append(converted);
    first = false;
  }
  return true;
}

// The names of the submenus along `path` (what submenus merge by), and the group files that name
// them for the link whose entry is `base`, for `files`.
void Submenus(const std::vector<std::string>& path, const std::string& base,
              std::vector<std::string>* names, std::vector<std::string>* labels,
              std::vector<EntryFile>* files) {
  std::vector<std::string> prefix;
  for (const std::string& name : path) {
    prefix.push_back(name);
    names->push_back(EntryBaseName(prefix));
    labels->push_back(GroupLabelName(base, prefix.size()));
    files->push_back({Kind::kDirectoryEntry, labels->back(), DirectoryEntry(name)});
  }
}

// On freedesktop systems a group is a submenu, which shows once a link is in it, with the name
// that each of its links' files gives it: the group's call checks the group, and writes nothing
// (nor looks for the menu: the link's call does, and says what it finds wrong).
int CreateShellFolder(const char* group_text) {
  std::string group, refusal;
  if (!FolderToUtf8(group_text, &group)) return 0;
  if (!ResolveGroup(group, System::kFreedesktop, &refusal)) {
    Report(refusal);
    return 0;
  }
  return 1;
}

// The icon of the toolkit's entry `base`, and whether it runs in a terminal, when the toolkit chose
// them from the system's files for the same `location`: a link keeps them, so that an entry
// changes only when what it was made from does, not when another program's entry comes or goes.
// Nothing when there is none to keep.
std::optional<LinkTraits> KeptTraits(const std::string& base, const std::string& location,
                                     const MenuPlaces& places) {
  const MutedReports muted;
  const auto text = ReadOwnFile(Kind::kApplication, base, places);
  if (!text) return std::nullopt;
  const EntryKeys keys = ReadEntryKeys(*text);
  if (!keys.record || !keys.record->chosen_icon || keys.record->location != location ||
      keys.icon.empty() || !text::IsValidUtf8(keys.icon) || IconRefusal(keys.icon)) {
    return std::nullopt;
  }
  return LinkTraits{keys.icon, keys.terminal};
}

// The files of a link, as CreateShellLink makes them.
struct LinkFiles {
  std::vector<EntryFile> files;
  std::string base;   // of its desktop entry: from its section, or for none from its place
  std::string place;  // of its menu file, from its group and title; the same as `base` for none
  std::string title, folder;  // UTF-8, the folder's names joined by '\'
  std::vector<std::string> command;
  std::size_t depth = 0;  // of its groups; a link without a group has no menu file
};

// "/usr/bin/vim /etc/motd" starts vim with /etc/motd, as a Windows shortcut's Target does.
SplitLocation Split(const std::string& location, const std::string& arguments) {
  return SplitTarget(
      location, arguments,
      [](const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
      },
      [](const std::string& path) { return IsProgramFile(path); });
}

// The files of the link `title` in `folder`; nothing (reported) when the link cannot be made.
// `places`, when the menu can be found, is where an icon chosen earlier is kept.
std::optional<LinkFiles> BuildLink(const char* folder_text, const char* title_text,
                                   const char* location_text, const char* arguments_text,
                                   const MenuPlaces* places) {
  std::string folder, title, location, arguments, refusal;
  if (!FolderToUtf8(folder_text, &folder) || !ToUtf8(title_text, "link title", &title) ||
      !ToUtf8(location_text, "link location", &location) ||
      !ToUtf8(arguments_text, "link arguments", &arguments)) {
    return std::nullopt;
  }
  const SplitLocation target = Split(location, arguments);
  const auto link =
      ResolveLink(folder, title, target.location, target.arguments, System::kFreedesktop, &refusal);
  if (!link) {
    Report(refusal);
    return std::nullopt;
  }
  const auto& section = CurrentOptions().section;
  // The record holds text, read back as it was written (its control characters escaped).
  const std::optional<std::string>& owner = CurrentOptions().owner;
  for (const auto& [role, text] : {std::pair{"section", &section}, std::pair{"owner", &owner}}) {
    if (!*text) continue;
    if (!text::IsValidUtf8(**text)) {
      Report(InvalidTextRefusal(role, **text));
      return std::nullopt;
    }
  }
  LinkFiles made;
  made.command = LaunchCommand(link->location, link->arguments);
  std::vector<std::string> path = link->submenus;
  path.push_back(link->title);
  made.place = EntryBaseName(path);
  made.base = section ? SectionBaseName(*section) : LinkBaseName(path);
  made.title = link->title;
  made.depth = link->submenus.size();
  std::vector<std::string> names, labels;
  Submenus(link->submenus, made.base, &names, &labels, &made.files);
  // The menu before the entry: until the entry exists it names nothing, and an empty submenu
  // stays hidden. A link without a group has no menu: every desktop lists it where it lists the
  // programs of no category ("Other"), where some (Cinnamon's menu) would list no entry of the
  // menu's top.
  if (made.depth > 0) {
    made.files.push_back(
        {Kind::kMenu, made.place, MenuFile(names, labels, made.base + ".desktop")});
  }
  for (const std::string& name : link->submenus) {
    made.folder += (made.folder.empty() ? "" : "\\") + name;
  }
  LinkRecord record{section.value_or(""), made.folder, link->location, CurrentOptions().owner};
  // The icon the section names is refused as any value is; one taken from the system's files that
  // no entry could carry is passed over.
  const auto& chosen = CurrentOptions().icon;
  if (chosen && !text::IsValidUtf8(*chosen)) {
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
  std::optional<LinkTraits> kept;
  if (places) {
    kept = KeptTraits(made.base, link->location, *places);
    // An entry of an earlier version at the link's place, which this one takes over.
    if (!kept && made.place != made.base) kept = KeptTraits(made.place, link->location, *places);
  }
  if (kept) {
    traits = std::move(*kept);
  } else {
    traits = ChooseLinkTraits(link->location);
    if (!text::IsValidUtf8(traits.icon) || IconRefusal(traits.icon)) {
      traits.icon = "application-x-executable";
    }
  }
  if (chosen) traits.icon = *chosen;
  made.files.push_back({Kind::kApplication, made.base,
                        ApplicationEntry(link->title, made.command, section ? &record : nullptr,
                                         traits.icon, traits.terminal)});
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

std::string AnsiText(const std::string& utf8) { return text::ToAnsi(text::DecodeUtf8(utf8)); }

// The section a link's entry is for: the one it records, or for an entry named from a section that
// records another (edited in place), the section its name gives, which finds it again.
std::optional<std::string> SectionOf(const FoundLink& link) {
  if (!link.keys.record) return std::nullopt;
  const std::string& recorded = link.keys.record->section;
  if (!IsSectionBaseName(link.base) || SectionBaseName(recorded) == link.base) return recorded;
  if (const auto named = DecodeSectionBaseName(link.base)) return *named;
  return recorded;
}

// The user's (or every user's) applications menu, as the life of links sees it. Everything is
// read from the menu's files as the call asks: nothing is kept from one call to the next.
class MenuLinks {
 public:
  using Plan = LinkFiles;
  using Found = FoundLink;
  static constexpr const char* kAnyLocation = "/";

  std::optional<Plan> PlanLink(const char* folder, const char* title, const char* location,
                               const char* arguments) {
    return BuildLink(folder, title, location, arguments, Places() ? &*places_ : nullptr);
  }

  bool Write(const Plan& link) {
    const Options& options = CurrentOptions();
    if (options.check_only) TellStart("run", ShellLine(link.command));
    if (!Places() || !WriteEntryFiles(link.files, *places_)) return false;
    // A link without a group has no menu file; an earlier toolkit's, which put it at the menu's
    // top, goes now that the entry lists it where the programs of no category are.
    if (Places() && link.depth == 0) {
      RemoveTopLevelMenu(link.place, {link.base, link.place}, *places_, options.check_only);
    }
    return true;
  }

  /// The section's link at the name its section gives, and an entry of an earlier version at the
  /// name the plan's place gives, when it records this section or none: the names tell, and no
  /// other entry is read.
  std::vector<Found> NamedLinks(const std::optional<std::string>& section, const Plan* place,
                                bool* ok) {
    std::vector<Found> found;
    if (!Places()) {
      *ok = false;
      return found;
    }
    bool foreign = false;
    // A link for no section is named by its place, as earlier versions named every link.
    const std::optional<std::string> own = section ? std::optional(SectionBaseName(*section))
                                           : place ? std::optional(place->base)
                                                   : std::nullopt;
    if (own) {
      if (auto link = ReadLink(*own, *places_, &foreign)) found.push_back(std::move(*link));
    }
    if (place && place->place != own) {
      if (auto link = ReadLink(place->place, *places_)) {
        const auto recorded = RecordedSection(*link);
        if (recorded ? section && SameSection(*recorded, *section) : true) {
          found.push_back(std::move(*link));
        }
      }
    }
    *ok = !foreign;
    return found;
  }

  /// For a listing's queries: the applications directory read whole, once.
  bool ReadWhole() {
    bool ok = true;
    Links(&ok);
    return ok;
  }

  std::vector<Found> Links(bool* ok) {
    if (!Places()) {
      *ok = false;
      return {};
    }
    return FindLinks(*places_, ok);
  }

  /// The owner of `link` when it is another's than the calls': an entry of an earlier version
  /// records none and is anyone's, and so is one whose owner is a settings file that is gone (a
  /// settings file that moved takes its entries along).
  std::optional<std::string> ForeignOwner(const Found& link) const {
    if (!link.keys.record || !link.keys.record->owner || link.keys.record->owner->empty()) {
      return std::nullopt;
    }
    const std::string& owner = *link.keys.record->owner;
    if (owner == CurrentOptions().owner.value_or("")) return std::nullopt;
    struct stat st;
    if (owner.starts_with('/') && lstat(owner.c_str(), &st) != 0 && errno == ENOENT) {
      return std::nullopt;
    }
    return owner;
  }

  /// The line that refuses `plan` when its place holds another section's link.
  std::optional<std::string> Collision(const Plan& plan, const std::vector<Found>& earlier) {
    if (!Places() || plan.depth == 0) return std::nullopt;
    const auto menu = ReadOwnFile(Kind::kMenu, plan.place, *places_);
    if (!menu) return std::nullopt;
    for (const std::string& id : MenuEntries(*menu)) {
      if (id == plan.base) continue;
      if (std::any_of(earlier.begin(), earlier.end(),
                      [&](const Found& old) { return old.base == id; })) {
        continue;  // taken over
      }
      const auto other = ReadLink(id, *places_);
      if (!other) continue;
      return "refused: the link " + Quoted(plan.title) + " in the group " + Quoted(plan.folder) +
             " is there already, made for [" + SectionOf(*other).value_or("") + "] (" +
             Quoted(other->path) + "); give this link another title or group, or remove that one";
    }
    return std::nullopt;
  }

  std::optional<std::string> RecordedSection(const Found& link) const { return SectionOf(link); }
  bool SameFile(const Found& link, const Plan& plan) const { return link.base == plan.base; }
  bool AtPlace(const Found& link, const Plan& plan) const { return link.base == plan.place; }
  bool Unchanged(const Found&, const Plan& plan) {
    for (const EntryFile& file : plan.files) {
      if (!Places() || LookAtEntryFile(file, *places_) != FileState::kSame) return false;
    }
    return true;
  }
  bool Leave(const Found& link, const Plan& plan) {
    return Places() && LeaveEarlierPlace(link, plan.place, plan.depth, *places_);
  }
  bool Remove(const Found& link) { return Places() && RemoveLinkFiles(link, *places_); }
  /// An earlier link that `plan` takes the place of, with the option to check only: what its
  /// removal would take, but the menu file the plan writes anew.
  bool Replace(const Found& link, const Plan& plan) {
    return Places() && RemoveLinkFiles(link, *places_, plan.place);
  }
  std::string PathOf(const Found& link) const { return link.path; }
  ListedLink Describe(const Found& link) const {
    const LinkRecord record = link.keys.record.value_or(LinkRecord{});
    return {AnsiText(SectionOf(link).value_or("")),
            AnsiText(record.folder),
            AnsiText(link.keys.name),
            AnsiText(record.location),
            AnsiText(link.path),
            AnsiText(record.owner.value_or(""))};
  }
  std::string Where() { return Places() ? places_->DirectoryOf(Kind::kApplication) : ""; }

  /// Takes the menu's lock for the rest of the call; false (reported) when it cannot be had.
  bool Lock() {
    if (!Places()) return false;
    lock_.emplace(*places_);
    // What was read before the lock was had is read again under it.
    places_->reads->Forget();
    if (lock_->held() && !places_->staged) RemoveEarlierIndex(*places_);
    return lock_->held();
  }

 private:
  // Where the menu lies, found once a call; false (reported) when it cannot be told.
  bool Places() {
    if (!places_ && !looked_) {
      places_ = FindMenuPlaces();
      looked_ = true;
    }
    return places_.has_value();
  }
  std::optional<MenuPlaces> places_;
  bool looked_ = false;
  std::optional<MenuLock> lock_;  // let go when the call ends
};

static_assert(LinkStore<MenuLinks>);

}  // namespace

using SystemStore = MenuLinks;
constexpr std::string (*SystemPath)(const std::string&) = AbsolutePath;

}  // namespace stkit

#define STKIT_EXPORT __attribute__((visibility("default")))
#include "stkit/common/exported_calls.inc"
