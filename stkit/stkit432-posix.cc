// The toolkit's two calls on freedesktop systems: program groups are submenus of the user's
// applications menu, and shell links are desktop entries in them.
#include <string>
#include <string_view>
#include <vector>

#include "desktop_entry.h"
#include "entry_names.h"
#include "launch.h"
#include "menu_store.h"
#include "report.h"
#include "request.h"
#include "stkit432.h"
#include "text/ansi.h"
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

int CreateShellLink(const char* folder_text, const char* title_text, const char* location_text,
                    const char* arguments_text) {
  std::string folder, title, location, arguments, refusal;
  if (!FolderToUtf8(folder_text, &folder) || !ToUtf8(title_text, "link title", &title) ||
      !ToUtf8(location_text, "link location", &location) ||
      !ToUtf8(arguments_text, "link arguments", &arguments)) {
    return 0;
  }
  const auto link = ResolveLink(folder, title, location, arguments, System::kFreedesktop, &refusal);
  if (!link) {
    Report(refusal);
    return 0;
  }
  const std::vector<std::string> command = LaunchCommand(link->location, link->arguments);
  std::vector<EntryFile> files;
  const std::vector<std::string> submenus = Submenus(link->submenus, &files);
  std::vector<std::string> path = link->submenus;
  path.push_back(link->title);
  const std::string base = EntryBaseName(path);
  // The menu before the entry: until the entry exists it names nothing, and an empty submenu
  // stays hidden. A link without a group has no menu: every desktop lists it where it lists the
  // programs of no category ("Other"), where some (Cinnamon's menu) would list no entry of the
  // menu's top.
  if (!submenus.empty())
    files.push_back({Kind::kMenu, base, MenuFile(submenus, base + ".desktop")});
  files.push_back({Kind::kApplication, base, ApplicationEntry(link->title, command)});
  return WriteEntryFiles(files) ? 1 : 0;
}

}  // namespace
}  // namespace stkit

extern "C" {

__attribute__((visibility("default"))) int fCreateShellFolder(const char* group) {
  return stkit::CreateShellFolder(group);
}

__attribute__((visibility("default"))) int fCreateShellLink(const char* folder, const char* title,
                                                            const char* location,
                                                            const char* arguments) {
  return stkit::CreateShellLink(folder, title, location, arguments);
}
}
