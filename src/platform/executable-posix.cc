// The executable's directory: from the path the program was started by, its links resolved, when
// that names a plain file; else from the kernel's link to the running file, which also tells why
// there is none (a memory file).
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/executable.h"
#include "platform/report.h"
#include "text/ansi.h"

namespace pindrel {
namespace {

// The executable's path with links resolved; empty (with `why` set) when it cannot be told.
std::string ExecutablePath(std::string* why) {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) break;
    if (static_cast<std::size_t>(n) < path.size()) {  // else it may have been cut: try larger
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
  *why = std::string("/proc/self/exe: ") + std::strerror(errno);
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  char resolved[PATH_MAX];
  if (started && realpath(started, resolved)) return resolved;
  if (started) *why += std::string("; ") + started + ": " + std::strerror(errno);
  return {};
}

// The path the program was started by, with its links resolved, when it names a plain file: the
// path that the kernel's link to the running file names, and cheaper to find. (A process's entries
// in /proc are made anew when they are first looked up, which costs more than the rest of a
// start.) Empty otherwise: a memory file, a name that is gone.
std::string StartedFile() {
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  char resolved[PATH_MAX];
  struct stat st;
  if (!started || !realpath(started, resolved) || stat(resolved, &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    return {};
  }
  return resolved;
}

std::wstring LookUpExecutableDirectory() {
  if (std::string started = StartedFile(); !started.empty()) {
    started.resize(started.rfind('/'));
    if (!started.empty()) return text::FromAnsi(started);
  }
  std::string why;
  std::string path = ExecutablePath(&why);
  const std::size_t slash = path.rfind('/');
  // A file in no directory of its own, such as a memory file ("/memfd:… (deleted)"), would take
  // its settings and its toolkit from the root directory, or from a folder its name only seems to
  // name ("/memfd:x/pindrel (deleted)"): the path the kernel names must be the running file.
  const bool from_proc = why.empty();
  struct stat named, running;
  const bool is_running_file =
      !from_proc || (stat(path.c_str(), &named) == 0 && stat("/proc/self/exe", &running) == 0 &&
                     named.st_dev == running.st_dev && named.st_ino == running.st_ino);
  if (!path.empty() && (slash == std::string::npos || slash == 0 || !is_running_file)) {
    why = "it runs from \"" + path + "\", which lies in no directory of its own";
    path.clear();
  }
  if (path.empty()) {
    Report("cannot find the program's own directory, where its settings and toolkit lie: " + why +
           "; start pindrel from its installed file");
    return {};
  }
  path.resize(slash);
  return text::FromAnsi(path);
}

}  // namespace

std::wstring ExecutableDirectory() {
  static const std::wstring directory = LookUpExecutableDirectory();
  return directory;
}

}  // namespace pindrel
