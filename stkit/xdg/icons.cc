// Choosing a link's icon from the files the desktop itself reads: desktop entries (Exec, TryExec,
// Icon), the hicolor theme and pixmaps, shared-mime-info's globs2, icons and generic-icons files,
// and mimeapps.list for the handler of an address's scheme.
#include "stkit/xdg/icons.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "stkit/common/request.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/fd.h"
#include "stkit/xdg/key_file.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace stkit {
namespace {

constexpr std::size_t kLongestFile = 1 << 20;  // what is longer is not read

std::vector<std::string> Split(std::string_view list, char separator) {
  std::vector<std::string> parts;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find(separator, at), list.size());
    if (end > at) parts.emplace_back(list.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::optional<std::string> ReadFile(const std::string& path) {
  const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > kLongestFile) {
    return std::nullopt;
  }
  return ReadUpTo(fd.get(), static_cast<std::size_t>(st.st_size), kLongestFile);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

struct DesktopKeys {
  std::string exec, try_exec, icon;
  bool hidden = false, terminal = false;
};

DesktopKeys ReadDesktopKeys(std::string_view text) {
  DesktopKeys keys;
  ForEachKey(text, [&](std::string_view group, std::string_view key, std::string_view value) {
    if (group != "Desktop Entry") return;
    if (key == "Exec") keys.exec = value;
    if (key == "TryExec") keys.try_exec = value;
    if (key == "Icon") {
      keys.icon = UnescapeValue(value);
      // An icon that no entry of pindrel's could carry is none.
      if (!charset::IsValidUtf8(keys.icon) || IconRefusal(keys.icon)) keys.icon.clear();
    }
    if (key == "Hidden" && value == "true") keys.hidden = true;
    if (key == "Terminal" && value == "true") keys.terminal = true;
  });
  return keys;
}

// The program that an Exec value runs: its first word, unquoted (the desktop entry rules: inside
// double quotes, '\' escapes '"', '`', '$' and '\'), with the string escapes undone.
std::string ExecProgram(std::string_view exec) {
  std::string value;
  for (std::size_t i = 0; i < exec.size(); ++i) {  // the string escapes of every value
    if (exec[i] == '\\' && i + 1 < exec.size()) {
      const char c = exec[++i];
      value += c == 's' ? ' ' : c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
      if (c == '\\') value += '\\';  // still an escape for the quoting rules below
    } else {
      value += exec[i];
    }
  }
  std::string program;
  std::size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  if (i < value.size() && value[i] == '"') {
    for (++i; i < value.size() && value[i] != '"'; ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      program += value[i];
    }
    return program;
  }
  for (; i < value.size() && value[i] != ' '; ++i) program += value[i];
  return program;
}

// The file that `program` names, a path as it stands or a bare name as found on PATH, by its
// device and inode (links followed); nothing when there is none.
struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

// The path of the program file that `program` names: a path as it stands, a bare name as found on
// PATH; empty when there is none.
std::string ProgramPath(const std::string& program) {
  return program.find('/') != std::string::npos ? program : FindProgram(program);
}

std::optional<FileId> ProgramFile(const std::string& program) {
  const std::string path = program.empty() ? "" : ProgramPath(program);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// A program as desktop entries are matched with it: the file, and the names it goes by (its own,
// and its real file's when it is reached through links).
struct Program {
  FileId file;
  std::string name, real_name;
};

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// What a program's own desktop entry says of a link to it, as one text: its icon, then a tab and
// "terminal" when it runs in a terminal (no icon holds a tab).
constexpr char kTerminal[] = "\tterminal";

// A desktop entry of another application's that says something of it: the program it runs, and
// what it says (its icon, and whether it runs in a terminal).
struct EntryIcon {
  std::string runs, runs_name, icon;
};

// What a desktop entry of another application's says, read from `text`; nothing when it says
// nothing of a link's.
std::optional<EntryIcon> ReadEntryIcon(const std::string& text) {
  const DesktopKeys keys = ReadDesktopKeys(text);
  if (keys.hidden || (keys.icon.empty() && !keys.terminal)) return std::nullopt;
  std::string runs = ExecProgram(keys.try_exec.empty() ? keys.exec : keys.try_exec);
  std::string runs_name = BaseName(runs);
  return EntryIcon{std::move(runs), std::move(runs_name),
                   keys.icon + (keys.terminal ? kTerminal : "")};
}

// What the entry says when it runs `program`: a program of one of its names that is the same file.
std::optional<std::string> IconFor(const EntryIcon& entry, const Program& program) {
  if ((entry.runs_name == program.name || entry.runs_name == program.real_name) &&
      ProgramFile(entry.runs) == program.file) {
    return entry.icon;
  }
  return std::nullopt;
}

// The entries named after `program` (NAME.desktop, for each of its names) directly in the
// applications folders, in the data directories' order: they are looked at before any folder is
// read, so that a program's own entry costs the same however many others are installed.
std::optional<std::string> IconOfNamedEntry(const Program& program) {
  for (const std::string& data : SearchDirectories(Base::kData)) {
    for (const std::string* name : {&program.name, &program.real_name}) {
      if (name == &program.real_name && program.real_name == program.name) break;
      if (name->empty() || name->find('/') != std::string::npos) continue;
      const auto text = ReadFile(data + "/applications/" + *name + ".desktop");
      if (!text) continue;
      if (const auto entry = ReadEntryIcon(*text)) {
        if (auto icon = IconFor(*entry, program)) return icon;
      }
    }
  }
  return std::nullopt;
}

// The Icon of the first desktop entry below `dir` (to `depth` folders down) that runs `program`, in
// the order the folder lists them. Only those are looked up, so that an entry of another name
// costs no search of PATH.
std::optional<std::string> IconOfEntryFor(const std::string& dir, const Program& program,
                                          int depth) {
  DIR* entries = opendir(dir.c_str());
  if (!entries) return std::nullopt;
  std::vector<std::string> folders;
  std::optional<std::string> icon;
  while (const dirent* entry = readdir(entries)) {
    const std::string name = entry->d_name;
    if (name[0] == '.') continue;
    if (entry->d_type == DT_DIR) {
      folders.push_back(dir + "/" + name);
      continue;
    }
    if (!name.ends_with(".desktop") || name.starts_with("pindrel-")) continue;
    // Read as the folder lists it: a plain file (or a link to one), opened beside the others,
    // its size not asked first.
    if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    const Fd file(
        openat(dirfd(entries), entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) continue;
    const std::optional<std::string> text = ReadUpTo(file.get(), 4095, kLongestFile);
    if (const auto found = ReadEntryIcon(*text)) {
      if ((icon = IconFor(*found, program))) break;
    }
  }
  closedir(entries);
  if (icon || depth == 0) return icon;
  for (const std::string& inner : folders) {
    if ((icon = IconOfEntryFor(inner, program, depth - 1))) return icon;
  }
  return std::nullopt;
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

std::optional<bool> IconCacheHolds(std::string_view bytes, std::string_view name) {
  if (bytes.size() < 12 || BigEndian(bytes, 0, 2) != 1 || name.empty()) return std::nullopt;
  const auto fits = [&](std::size_t at, std::size_t n) {
    return n <= bytes.size() && at <= bytes.size() - n;
  };
  const std::size_t hash = BigEndian(bytes, 4, 4);
  if (!fits(hash, 4)) return std::nullopt;
  const std::uint32_t buckets = BigEndian(bytes, hash, 4);
  if (buckets == 0 || !fits(hash + 4, 4ull * buckets)) return std::nullopt;
  std::uint32_t h = static_cast<std::uint32_t>(static_cast<signed char>(name[0]));
  for (std::size_t i = 1; i < name.size(); ++i) {
    h = (h << 5) - h + static_cast<std::uint32_t>(static_cast<signed char>(name[i]));
  }
  std::size_t icon = BigEndian(bytes, hash + 4 + 4 * (h % buckets), 4);
  for (int steps = 0; icon != 0xFFFFFFFF && steps < 10000; ++steps) {
    if (!fits(icon, 12)) return std::nullopt;
    const std::size_t name_at = BigEndian(bytes, icon + 4, 4);
    if (name_at >= bytes.size()) return std::nullopt;
    const std::string_view held = bytes.substr(name_at, bytes.find('\0', name_at) - name_at);
    if (held == name) return true;
    icon = BigEndian(bytes, icon, 4);
  }
  return false;
}

namespace {

// Whether the icon theme at `theme` holds an icon named `name`, by its icon cache; nothing when
// there is no cache, or one older than the theme, or one that does not hold together.
std::optional<bool> CacheHolds(const std::string& theme, const std::string& name) {
  struct stat cache_st, theme_st;
  const std::string path = theme + "/icon-theme.cache";
  if (stat(path.c_str(), &cache_st) != 0 || stat(theme.c_str(), &theme_st) != 0 ||
      cache_st.st_mtime < theme_st.st_mtime) {
    return std::nullopt;
  }
  const auto cache = ReadFile(path);
  if (!cache) return std::nullopt;
  return IconCacheHolds(*cache, name);
}

// True when the hicolor theme (any size) or the pixmaps hold an icon named `name`.
bool ThemeHasIcon(const std::string& name) {
  static constexpr const char* kExtensions[] = {".png", ".svg", ".xpm"};
  for (const std::string& data : SearchDirectories(Base::kData)) {
    for (const char* extension : kExtensions) {
      if (Exists(data + "/pixmaps/" + name + extension)) return true;
    }
    const std::string hicolor = data + "/icons/hicolor";
    if (const auto held = CacheHolds(hicolor, name)) {
      if (*held) return true;
      continue;
    }
    DIR* sizes = opendir(hicolor.c_str());
    if (!sizes) continue;
    bool found = false;
    while (const dirent* size = readdir(sizes)) {
      if (size->d_name[0] == '.') continue;
      for (const char* extension : kExtensions) {
        if (Exists(hicolor + "/" + size->d_name + "/apps/" + name + extension)) found = true;
      }
      if (found) break;
    }
    closedir(sizes);
    if (found) return true;
  }
  return false;
}

// A program's icon when no entry of its names one: its own name's in the theme, else the generic.
std::string ProgramIconByName(const std::string& name) {
  if (!name.empty() && name.find_first_of(" \t") == std::string::npos && ThemeHasIcon(name)) {
    return name;
  }
  return "application-x-executable";
}

LinkTraits ProgramTraits(const std::string& location) {
  const std::string name = BaseName(location);
  if (const auto file = ProgramFile(location)) {
    std::string real_name = name;
    if (char* real = realpath(ProgramPath(location).c_str(), nullptr)) {
      real_name = BaseName(real);
      std::free(real);
    }
    const Program program{*file, name, real_name};
    std::optional<std::string> icon = IconOfNamedEntry(program);
    for (const std::string& data : SearchDirectories(Base::kData)) {
      if (icon) break;
      icon = IconOfEntryFor(data + "/applications", program, 3);
    }
    if (icon) {
      LinkTraits traits;
      traits.terminal = icon->ends_with(kTerminal);
      if (traits.terminal) icon->resize(icon->size() - (sizeof kTerminal - 1));
      traits.icon = *icon;
      if (!traits.icon.empty()) return traits;
      traits.icon = ProgramIconByName(name);
      return traits;
    }
  }
  return {ProgramIconByName(name)};
}

// Whether the file name `name` matches the glob `pattern`. Most patterns are "*.ext": those are
// compared as suffixes, and plain names whole, before fnmatch is asked about the rest.
bool GlobMatches(std::string_view pattern, const std::string& name, bool case_sensitive) {
  const auto same = [&](std::string_view a, std::string_view b) {
    return case_sensitive ? a == b : charset::EqualsIgnoringAsciiCase(a, b);
  };
  const std::size_t special = pattern.find_first_of("*?[", 1);
  if (pattern.starts_with('*') && special == std::string_view::npos) {
    const std::string_view suffix = pattern.substr(1);
    return name.size() >= suffix.size() &&
           same(std::string_view(name).substr(name.size() - suffix.size()), suffix);
  }
  if (pattern.find_first_of("*?[") == std::string_view::npos) return same(pattern, name);
  return fnmatch(std::string(pattern).c_str(), name.c_str(), case_sensitive ? 0 : FNM_CASEFOLD) ==
         0;
}

}  // namespace

void MatchGlobs(std::string_view globs, const std::string& name, GlobMatch* best) {
  while (!globs.empty()) {
    const std::size_t end = globs.find('\n');
    const std::string_view line = globs.substr(0, end);
    globs.remove_prefix(end == std::string_view::npos ? globs.size() : end + 1);
    if (line.empty() || line[0] == '#') continue;
    const std::size_t first = line.find(':'), second = line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::size_t third = line.find(':', second + 1);
    const std::string_view pattern = line.substr(second + 1, third - second - 1);
    const int weight = std::atoi(std::string(line.substr(0, first)).c_str());
    if (weight < best->weight || (weight == best->weight && pattern.size() <= best->length)) {
      continue;
    }
    const bool case_sensitive = third != std::string_view::npos &&
                                line.substr(third + 1).find("cs") != std::string_view::npos;
    if (GlobMatches(pattern, name, case_sensitive)) {
      best->type = line.substr(first + 1, second - first - 1);
      best->weight = weight;
      best->length = pattern.size();
    }
  }
}

namespace {}  // namespace

std::string ContentTypeByName(const std::string& name) {
  for (const std::string& data : SearchDirectories(Base::kData)) {
    const auto globs = ReadFile(data + "/mime/globs2");
    if (!globs) continue;
    GlobMatch best;
    MatchGlobs(*globs, name, &best);
    if (!best.type.empty()) return best.type;
  }
  return "";
}

bool IsDocumentToCome(const std::string& location) {
  const std::string type = ContentTypeByName(location.substr(location.rfind('/') + 1));
  if (type.empty()) return false;
  for (const char* program : {"executable", "script", "x-python", "x-perl", "x-ruby"}) {
    if (type.find(program) != std::string::npos) return false;
  }
  return true;
}

namespace {

// The value for `type` in the MIME database's file `name` ("type:value" lines).
std::string TypeValue(const std::string& type, const char* name) {
  for (const std::string& data : SearchDirectories(Base::kData)) {
    const auto text = ReadFile(data + "/mime/" + name);
    if (!text) continue;
    for (const std::string& line : Split(*text, '\n')) {
      if (line.size() > type.size() && line.compare(0, type.size(), type) == 0 &&
          line[type.size()] == ':') {
        return line.substr(type.size() + 1);
      }
    }
  }
  return "";
}

std::string DocumentIcon(const std::string& location) {
  const std::string type = ContentTypeByName(location.substr(location.rfind('/') + 1));
  if (type.empty()) return "text-x-generic";
  // The type's own icon, else the generic one of its kind, which every theme has.
  for (const char* file : {"icons", "generic-icons"}) {
    if (std::string icon = TypeValue(type, file); !icon.empty()) return icon;
  }
  std::string dashed = type;
  for (char& c : dashed) c = c == '/' ? '-' : c;
  return dashed;
}

// The desktop entry file of the desktop-file id `id`: "a-b.desktop" may be a/b.desktop.
std::optional<std::string> DesktopEntryText(const std::string& id) {
  // No file has a longer path: the rest of such an id is not looked at.
  if (id.size() > PATH_MAX || !id.ends_with(".desktop")) return std::nullopt;
  for (const std::string& data : SearchDirectories(Base::kData)) {
    const std::string applications = data + "/applications/";
    std::string relative = id;
    for (std::size_t dash = 0;;) {
      if (auto text = ReadFile(applications + relative)) return text;
      // The next '-' as a folder: only while the folder before it exists.
      if ((dash = relative.find('-', dash)) == std::string::npos) break;
      struct stat st;
      if (stat((applications + relative.substr(0, dash)).c_str(), &st) != 0 ||
          !S_ISDIR(st.st_mode)) {
        break;
      }
      relative[dash] = '/';
    }
  }
  return std::nullopt;
}

std::string AddressIcon(const std::string& location) {
  const std::string scheme = charset::AsciiLowered(location.substr(0, location.find(':')));
  const std::string key = "x-scheme-handler/" + scheme;
  std::vector<std::string> lists;
  for (const std::string& config : SearchDirectories(Base::kConfig)) {
    lists.push_back(config + "/mimeapps.list");
  }
  for (const std::string& data : SearchDirectories(Base::kData)) {
    lists.push_back(data + "/applications/mimeapps.list");
  }
  for (const std::string& list : lists) {
    const auto text = ReadFile(list);
    if (!text) continue;
    std::optional<std::string> icon;
    ForEachKey(*text, [&](std::string_view group, std::string_view name, std::string_view value) {
      if (icon || group != "Default Applications" || name != key) return;
      for (const std::string& id : Split(value, ';')) {
        const auto entry = DesktopEntryText(id);
        if (!entry) continue;
        const DesktopKeys keys = ReadDesktopKeys(*entry);
        if (!keys.hidden && !keys.icon.empty()) {
          icon = keys.icon;
          return;
        }
      }
    });
    if (icon) return *icon;
  }
  return scheme == "http" || scheme == "https" ? "text-html" : "applications-internet";
}

}  // namespace

namespace {

LinkTraits ChooseTraits(const std::string& location) {
  if (IsAddress(location)) return {AddressIcon(location)};
  if (location.find('/') == std::string::npos) return ProgramTraits(location);
  struct stat st;
  if (stat(location.c_str(), &st) != 0) {  // one to come
    if (IsDocumentToCome(location)) return {DocumentIcon(location)};
    return ProgramTraits(location);
  }
  if (S_ISDIR(st.st_mode)) return {"folder"};
  if (IsProgramFile(location, st)) return ProgramTraits(location);
  return {DocumentIcon(location)};
}

}  // namespace

LinkTraits ChooseLinkTraits(const std::string& location) { return ChooseTraits(location); }

}  // namespace stkit
