#include "stkit/xdg/link_plan.h"

#include <sys/stat.h>

#include <string_view>
#include <tuple>
#include <utility>

#include "stkit/common/options.h"
#include "stkit/common/report.h"
#include "stkit/common/request.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/desktop_entry.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/icons.h"
#include "stkit/xdg/launch.h"
#include "text/ansi.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace stkit {
namespace {

// `text` as UTF-8; false (in `status`, naming `role`) when it is not valid in its charset.
bool ToUtf8(CallText text, const char* role, std::string* utf8, Status* status) {
  *utf8 = Utf8Of(text);
  if (text::IsValidUtf8(*utf8)) return true;
  return status->Fail(InvalidTextRefusal(role, text.bytes));
}

// A folder path as UTF-8, its names joined by '\'. The separators of a text in the locale's
// charset are found on the bytes before the names are converted: in some charsets (Shift_JIS) the
// byte of '\' converts to another character. False (in `status`) when a name is not valid text in
// its charset.
bool FolderToUtf8(CallText text, std::string* utf8, Status* status) {
  utf8->clear();
  bool first = true;
  const char* bytes = text.bytes ? text.bytes : "";
  for (const std::string_view name :
       text.utf8 ? text::SplitUtf8(bytes, "\\/") : text::SplitAnsi(bytes, "\\/")) {
    const std::string converted = text.utf8 ? std::string(name) : text::AnsiToUtf8(name);
    if (!text::IsValidUtf8(converted) || converted.find_first_of("\\/") != std::string::npos) {
      return status->Fail(InvalidTextRefusal("folder", UserFolder(bytes)));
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

// The icon of the toolkit's entry `base`, and whether it runs in a terminal, when the toolkit chose
// them from the system's files for the same `location`: a link keeps them, so that an entry
// changes only when what it was made from does, not when another program's entry comes or goes.
// Nothing when there is none to keep.
std::optional<LinkTraits> KeptTraits(Kind kind, const std::string& base,
                                     const std::string& location, const MenuPlaces& places) {
  if (!ReadOwnFile(kind, base, places)) return std::nullopt;
  // Kept by the call's reading, which reads each entry's keys once.
  const EntryKeys& keys = places.reads->KeysOf(places.PathOf(kind, base));
  if (!keys.record || !keys.record->chosen_icon || keys.record->location != location ||
      keys.icon.empty() || !text::IsValidUtf8(keys.icon) || IconRefusal(keys.icon)) {
    return std::nullopt;
  }
  return LinkTraits{keys.icon, keys.terminal};
}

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

}  // namespace

int CreateShellFolder(CallText group_text, Status* status) {
  std::string group, refusal;
  if (!FolderToUtf8(group_text, &group, status)) return 0;
  if (!ResolveGroup(group, System::kFreedesktop, &refusal)) return status->Fail(refusal);
  return 1;
}

std::optional<LinkFiles> BuildLink(CallText folder_text, CallText title_text,
                                   CallText location_text, CallText arguments_text,
                                   const MenuPlaces* places, Status* status) {
  std::string folder, title, location, arguments, refusal;
  if (!FolderToUtf8(folder_text, &folder, status) ||
      !ToUtf8(title_text, "link title", &title, status) ||
      !ToUtf8(location_text, "link location", &location, status) ||
      !ToUtf8(arguments_text, "link arguments", &arguments, status)) {
    return std::nullopt;
  }
  const SplitLocation target = Split(location, arguments);
  const auto link =
      ResolveLink(folder, title, target.location, target.arguments, System::kFreedesktop, &refusal);
  if (!link) {
    status->Fail(refusal);
    return std::nullopt;
  }
  const auto& section = CurrentOptions().section;
  // The record holds text, read back as it was written (its control characters escaped).
  const std::optional<std::string>& owner = CurrentOptions().owner;
  for (const auto& [role, text] : {std::pair{"section", &section}, std::pair{"owner", &owner}}) {
    if (!*text) continue;
    if (!text::IsValidUtf8(**text)) {
      status->Fail(InvalidTextRefusal(role, **text));
      return std::nullopt;
    }
  }
  // What the section says beyond the calls' values: text in the entry as any value is.
  const Options& options = CurrentOptions();
  EntryDetails details;
  for (const auto& [role, given, field] :
       {std::tuple("link description", &options.description, &details.comment),
        std::tuple("link keywords", &options.keywords, &details.keywords),
        std::tuple("link working folder", &options.working_folder, &details.path)}) {
    if (!*given) continue;
    if (!text::IsValidUtf8(**given)) {
      status->Fail(InvalidTextRefusal(role, **given));
      return std::nullopt;
    }
    *field = **given;
  }
  if (!details.path.empty() && !details.path.starts_with('/')) {
    status->Fail("refused: the link working folder " + Quoted(details.path) +
                 " is no absolute path; no link made");
    return std::nullopt;
  }
  std::vector<std::string> more;
  if (options.arguments) {
    const auto words =
        text::IsValidUtf8(*options.arguments) ? ShellWords(*options.arguments) : std::nullopt;
    if (!words) {
      status->Fail("refused: the link arguments " + Quoted(*options.arguments) +
                   " are no words sh could read (a quote that does not end, or text that is not "
                   "valid); no link made");
      return std::nullopt;
    }
    more = *words;
  }
  LinkFiles made;
  made.command = LaunchCommand(link->location, link->arguments, more, status);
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
    status->Fail(InvalidTextRefusal("link icon", *chosen));
    return std::nullopt;
  }
  if (const auto icon_refusal = chosen ? IconRefusal(*chosen) : std::nullopt) {
    status->Fail(*icon_refusal);
    return std::nullopt;
  }
  // A terminal program's own entry says so, as it says its icon: the link runs it in one too.
  record.chosen_icon = !chosen;
  LinkTraits traits;
  std::optional<LinkTraits> kept;
  if (places) {
    const Kind kind = EntryKindOf(made.base);
    kept = KeptTraits(kind, made.base, link->location, *places);
    // An entry of an earlier version, which this one takes over: of the last, named so directly
    // in the applications folder; of those before, at the link's place.
    if (!kept && kind == Kind::kLink) {
      kept = KeptTraits(Kind::kApplication, made.base, link->location, *places);
    }
    if (!kept && made.place != made.base) {
      kept = KeptTraits(Kind::kApplication, made.place, link->location, *places);
    }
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
  if (options.terminal) traits.terminal = *options.terminal;
  made.files.push_back({EntryKindOf(made.base), made.base,
                        ApplicationEntry(link->title, made.command, section ? &record : nullptr,
                                         traits.icon, traits.terminal, details)});
  return made;
}

}  // namespace stkit
