#include "stkit/xdg/application_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "stkit/common/options.h"
#include "stkit/common/request.h"
#include "stkit/xdg/base_directories.h"
#include "stkit/xdg/entry_names.h"
#include "stkit/xdg/fd.h"
#include "stkit/xdg/key_file.h"
#include "stkit/xdg/system_files.h"
#include "text/utf8.h"

namespace stkit {
namespace {

// Where installed applications' entries and their defaults are: the system's, or for a package
// build the tree it stages into, which holds what the package installs: the build machine's own
// programs are not the target's.
std::vector<std::string> InstalledDirectories(Base base) {
  if (IsStagedCall()) {
    const Options& options = CurrentOptions();
    return {*options.root + (base == Base::kData ? options.data_dir.value_or("/usr/share")
                                                 : options.config_dir.value_or("/etc/xdg"))};
  }
  return SearchDirectories(base);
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
      if (!text::IsValidUtf8(keys.icon) || IconRefusal(keys.icon)) keys.icon.clear();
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

// A desktop entry of another application's that says something of a link: the program it runs,
// and what it says.
struct EntrySays {
  std::string runs, runs_name;
  LinkTraits traits;
};

// What a desktop entry of another application's says, read from `text`; nothing when it says
// nothing of a link's.
std::optional<EntrySays> ReadEntrySays(const std::string& text) {
  const DesktopKeys keys = ReadDesktopKeys(text);
  if (keys.hidden || (keys.icon.empty() && !keys.terminal)) return std::nullopt;
  std::string runs = ExecProgram(keys.try_exec.empty() ? keys.exec : keys.try_exec);
  std::string runs_name = BaseName(runs);
  return EntrySays{std::move(runs), std::move(runs_name), {keys.icon, keys.terminal}};
}

// What the entry says when it runs `program`: a program of one of its names that is the same file.
std::optional<LinkTraits> TraitsFor(const EntrySays& entry, const Program& program) {
  if ((entry.runs_name == program.name || entry.runs_name == program.real_name) &&
      ProgramFile(entry.runs) == program.file) {
    return entry.traits;
  }
  return std::nullopt;
}

// The entries named after `program` (NAME.desktop, for each of its names) directly in the
// applications folders, in the data directories' order: they are looked at before any folder is
// read, so that a program's own entry costs the same however many others are installed.
std::optional<LinkTraits> TraitsOfNamedEntry(const Program& program) {
  for (const std::string& data : InstalledDirectories(Base::kData)) {
    for (const std::string* name : {&program.name, &program.real_name}) {
      if (name == &program.real_name && program.real_name == program.name) break;
      if (name->empty() || name->find('/') != std::string::npos) continue;
      const auto text = ReadSystemFile(data + "/applications/" + *name + ".desktop");
      if (!text) continue;
      if (const auto entry = ReadEntrySays(*text)) {
        if (auto traits = TraitsFor(*entry, program)) return traits;
      }
    }
  }
  return std::nullopt;
}

// What the first desktop entry below `dir` (to `depth` folders down) that runs `program` says, in
// the order the folder lists them. Only those are looked up, so that an entry of another name
// costs no search of PATH. The toolkit's own links (their names, and their folder in an
// applications folder) are passed over unread: they are not other programs' entries.
std::optional<LinkTraits> TraitsOfEntryFor(const std::string& dir, const Program& program,
                                           int depth, bool top = false) {
  std::vector<std::string> folders;
  {
    const Dir entries(opendir(dir.c_str()));
    if (!entries.get()) return std::nullopt;
    while (const dirent* entry = readdir(entries.get())) {
      const std::string name = entry->d_name;
      if (name[0] == '.') continue;
      if (entry->d_type == DT_DIR) {
        if (!(top && name == kLinkFolder)) folders.push_back(dir + "/" + name);
        continue;
      }
      if (!name.ends_with(".desktop") || name.starts_with("pindrel-")) continue;
      // Read as the folder lists it: a plain file (or a link to one), opened beside the others,
      // its size not asked first.
      if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
        continue;
      }
      const Fd file(openat(dirfd(entries.get()), entry->d_name,
                           O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
      if (file.get() < 0) continue;
      const auto text = ReadUpTo(file.get(), 4095, kLongestSystemFile);
      if (!text) continue;
      if (const auto found = ReadEntrySays(*text)) {
        if (auto traits = TraitsFor(*found, program)) return traits;
      }
    }
  }
  if (depth == 0) return std::nullopt;
  for (const std::string& inner : folders) {
    if (auto traits = TraitsOfEntryFor(inner, program, depth - 1)) return traits;
  }
  return std::nullopt;
}

// The desktop entry file of the desktop-file id `id`: "a-b.desktop" may be a/b.desktop.
std::optional<std::string> DesktopEntryText(const std::string& id) {
  // No file has a longer path: the rest of such an id is not looked at.
  if (id.size() > PATH_MAX || !id.ends_with(".desktop")) return std::nullopt;
  for (const std::string& data : InstalledDirectories(Base::kData)) {
    const std::string applications = data + "/applications/";
    std::string relative = id;
    for (std::size_t dash = 0;;) {
      if (auto text = ReadSystemFile(applications + relative)) return text;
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

}  // namespace

std::optional<LinkTraits> ProgramEntryTraits(const std::string& location) {
  const auto file = ProgramFile(location);
  if (!file) return std::nullopt;
  const std::string name = BaseName(location);
  std::string real_name = name;
  if (char* real = realpath(ProgramPath(location).c_str(), nullptr)) {
    real_name = BaseName(real);
    std::free(real);
  }
  const Program program{*file, name, real_name};
  if (auto traits = TraitsOfNamedEntry(program)) return traits;
  for (const std::string& data : InstalledDirectories(Base::kData)) {
    if (auto traits = TraitsOfEntryFor(data + "/applications", program, 3, true)) return traits;
  }
  return std::nullopt;
}

std::optional<std::string> SchemeHandlerIcon(const std::string& scheme) {
  const std::string key = "x-scheme-handler/" + scheme;
  std::vector<std::string> lists;
  for (const std::string& config : InstalledDirectories(Base::kConfig)) {
    lists.push_back(config + "/mimeapps.list");
  }
  for (const std::string& data : InstalledDirectories(Base::kData)) {
    lists.push_back(data + "/applications/mimeapps.list");
  }
  for (const std::string& list : lists) {
    const auto text = ReadSystemFile(list);
    if (!text) continue;
    std::optional<std::string> icon;
    ForEachKey(*text, [&](std::string_view group, std::string_view name, std::string_view value) {
      if (icon || group != "Default Applications" || name != key) return;
      for (const std::string& id : SplitList(value, ';')) {
        const auto entry = DesktopEntryText(id);
        if (!entry) continue;
        const DesktopKeys keys = ReadDesktopKeys(*entry);
        if (!keys.hidden && !keys.icon.empty()) {
          icon = keys.icon;
          return;
        }
      }
    });
    if (icon) return icon;
  }
  return std::nullopt;
}

}  // namespace stkit
