// The executable's directory, from the kernel's link to the running file.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ansi.h"
#include "platform/executable.h"
#include "platform/report.h"

namespace pindrel {
namespace {

std::wstring LookUpExecutableDirectory() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) {
      Report(std::string("cannot find the program's own directory: /proc/self/exe: ") +
             std::strerror(errno));
      return {};
    }
    if (static_cast<std::size_t>(n) < path.size()) {  // else it may have been cut: try larger
      path.resize(static_cast<std::size_t>(n));
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.rfind('/');
  path.resize(slash == 0 ? 1 : slash);
  return FromAnsi(path);
}

}  // namespace

std::wstring ExecutableDirectory() {
  static const std::wstring directory = LookUpExecutableDirectory();
  return directory;
}

}  // namespace pindrel
