// Path conventions on POSIX systems.
#include <unistd.h>

#include "platform/paths.h"
#include "platform/platform.h"
#include "text/ansi.h"

namespace pindrel {

const wchar_t kPathSeparator = L'/';

std::wstring AbsolutePath(const std::wstring& path) {
  if (!path.empty() && path[0] == L'/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  return charset::FromAnsi(here) + L"/" + path;
}

}  // namespace pindrel
