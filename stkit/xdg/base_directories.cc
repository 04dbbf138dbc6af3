// The XDG base directories and the program search on PATH.
#include "stkit/xdg/base_directories.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace stkit {
namespace {

// The absolute entries of the list `value`, in order.
std::vector<std::string> AbsoluteEntries(std::string_view value) {
  std::vector<std::string> entries;
  // An `end` clipped to the size stops the loop: "/a:b:/c" gives "/a", passes over "b", takes "/c"
  // up to 7 as no colon follows, and ends with `at` at 8. An empty `value` makes one pass and
  // yields nothing.
  for (std::size_t at = 0; at <= value.size();) {
    const std::size_t end = std::min(value.find(':', at), value.size());
    const std::string_view entry = value.substr(at, end - at);
    if (entry.starts_with('/')) entries.emplace_back(entry);
    at = end + 1;
  }
  return entries;
}

}  // namespace

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // Looked up by the real user id. The returned string is a copy, because a later getpwuid call
  // may overwrite the entry.
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

std::string AbsolutePath(const std::string& path) {
  if (path.starts_with('/')) return path;
  char here[4096];
  // On failure, as when the current directory's path does not fit the buffer, the result stays
  // relative.
  if (!getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

std::string UserDirectory(Base base) {
  const char* value = std::getenv(base == Base::kData ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME");
  if (value && value[0] == '/') return value;
  const std::string home = HomeDirectory();
  // Without this test an empty home would give "/.local/share", a folder at the root.
  if (home.empty()) return "";
  return home + (base == Base::kData ? "/.local/share" : "/.config");
}

std::vector<std::string> SystemDirectories(Base base) {
  const char* value = std::getenv(base == Base::kData ? "XDG_DATA_DIRS" : "XDG_CONFIG_DIRS");
  // A list that is set but holds only relative entries gives an empty result, not the defaults.
  if (value && *value) return AbsoluteEntries(value);
  return AbsoluteEntries(base == Base::kData ? "/usr/local/share:/usr/share" : "/etc/xdg");
}

std::vector<std::string> SearchDirectories(Base base) {
  std::vector<std::string> directories;
  if (std::string user = UserDirectory(base); !user.empty()) directories.push_back(user);
  for (std::string& system : SystemDirectories(base)) directories.push_back(std::move(system));
  return directories;
}

bool IsProgramFile(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link to a program counts and a dangling one does not.
  return stat(path.c_str(), &st) == 0 && IsProgramFile(path, st);
}

bool IsProgramFile(const std::string& path, const struct stat& st) {
  // Folders usually carry the execute bit too, so access alone would let them through.
  return S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  for (const std::string& directory :
       AbsoluteEntries(path ? path : "/usr/local/bin:/usr/bin:/bin")) {
    const std::string candidate = directory + "/" + name;
    if (IsProgramFile(candidate)) return candidate;
  }
  return "";
}

}  // namespace stkit
