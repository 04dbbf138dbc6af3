// The toolkit's two calls on freedesktop systems: program groups are submenus of the user's
// applications menu, and shell links are desktop entries in them.
#include <string>
#include <utility>
#include <vector>

#include "desktop_entry.h"
#include "entry_names.h"
#include "launch.h"
#include "menu_path.h"
#include "menu_store.h"
#include "report.h"
#include "stkit432.h"
#include "text/ansi.h"
#include "text/utf8.h"

namespace stkit {
namespace {

// `text` from the locale's charset as UTF-8; false (reported, naming `role`) when it is not valid.
bool ToUtf8(const char* text, const char* role, std::string* utf8) {
  *utf8 = charset::AnsiToUtf8(text ? text : "");
  if (charset::IsValidUtf8(*utf8)) return true;
  Report(std::string("refused: the ") + role + " " + Quoted(text) +
         " is not valid text in the locale's charset");
  return false;
}

// A folder path from the locale's charset as UTF-8, its names joined by '\\'. The separators are
// found on the bytes before the names are converted: in some charsets (Shift_JIS) the byte of
// '\\' converts to another character. False (reported, naming `role`) when a name is not valid
// text in the charset.
bool FolderToUtf8(const char* text, const char* role, std::string* utf8) {
  utf8->clear();
  bool first = true;
  for (const std::string_view name : charset::SplitAnsi(text ? text : "", "\\/")) {
    const std::string converted = charset::AnsiToUtf8(name);
    if (!charset::IsValidUtf8(converted) || converted.find_first_of("\\/") != std::string::npos) {
      Report(std::string("refused: the ") + role + " " + Quoted(text) +
             " is not valid text in the locale's charset");
      return false;
    }
    if (!first) utf8->push_back('\\');
    utf8->append(converted);
    first = false;
  }
  return true;
}

// False (reported, naming `role`) when the UTF-8 `text` holds a control character other than tab,
// line feed and carriage return, the only ones that desktop entries can carry (escaped) in every
// key: C0, DEL, or C1 (U+0080 to U+009F, which some terminals obey as escape sequences).
bool Representable(const std::string& text, const char* role) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const bool c1 =
        byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0;
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F || c1) {
      Report(std::string("refused: the ") + role + " " + Quoted(text) +
             " holds a control character, which desktop entries cannot carry");
      return false;
    }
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
  std::string group;
  if (!FolderToUtf8(group_text, "program group", &group) ||
      !Representable(group, "program group")) {
    return 0;
  }
  const auto path = ResolveUnderPrograms(group);
  if (!path) {
    Report("refused: the program group " + Quoted(group) + " leads out of the Programs folder");
    return 0;
  }
  std::vector<EntryFile> files;
  Submenus(*path, &files);
  return WriteEntryFiles(files) ? 1 : 0;
}

int CreateShellLink(const char* folder_text, const char* title_text, const char* location_text,
                    const char* arguments_text) {
  std::string folder, title, location, arguments;
  if (!FolderToUtf8(folder_text, "link folder", &folder) ||
      !ToUtf8(title_text, "link title", &title) ||
      !ToUtf8(location_text, "link location", &location) ||
      !ToUtf8(arguments_text, "link arguments", &arguments)) {
    return 0;
  }
  if (title.empty()) {
    Report("refused: the link has no title; no link made");
    return 0;
  }
  if (location.empty()) {
    Report("refused: the link " + Quoted(title) + " has no location; no link made");
    return 0;
  }
  for (const auto& [text, role] : {std::pair{&folder, "link folder"},
                                   {&title, "link title"},
                                   {&location, "link location"},
                                   {&arguments, "link arguments"}}) {
    if (!Representable(*text, role)) return 0;
  }
  auto path = ResolveUnderPrograms(folder);
  if (!path) {
    Report("refused: the link folder " + Quoted(folder) + " leads out of the Programs folder");
    return 0;
  }
  const std::vector<std::string> command = LaunchCommand(location, arguments);
  std::vector<EntryFile> files;
  const std::vector<std::string> submenus = Submenus(*path, &files);
  path->push_back(title);
  const std::string base = EntryBaseName(*path);
  // The menu before the entry: until the entry exists it names nothing, and an empty submenu
  // stays hidden.
  files.push_back({Kind::kMenu, base, MenuFile(submenus, base + ".desktop")});
  files.push_back({Kind::kApplication, base, ApplicationEntry(title, command)});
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
