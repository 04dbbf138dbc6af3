// Path conventions on POSIX systems.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/paths.h"
#include "platform/platform.h"
#include "text/ansi.h"

namespace pindrel {

// Works on path text with '/' as the only separator, asking the system just for the current
// directory and for whether a path exists.
const wchar_t kPathSeparator = L'/';

std::wstring AbsolutePath(const std::wstring& path) {
  if (!path.empty() && path[0] == L'/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  return text::FromAnsi(here) + L"/" + path;
}

bool IsAbsolutePath(const std::wstring& path) { return !path.empty() && path[0] == L'/'; }

bool PathExists(const std::wstring& path) {
  struct stat st;
  return stat(text::ToAnsi(path).c_str(), &st) == 0;
}

std::wstring HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return text::FromAnsi(home);
  const struct passwd* user = getpwuid(geteuid());
  return user && user->pw_dir && user->pw_dir[0] == '/' ? text::FromAnsi(user->pw_dir) : L"";
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t last = path.rfind(L'/');
  if (last == std::wstring::npos) return L"";
  // "/a/b" gives "/a", but "/a" gives "/" rather than an empty text.
  return last == 0 ? L"/" : path.substr(0, last);
}

}  // namespace pindrel
