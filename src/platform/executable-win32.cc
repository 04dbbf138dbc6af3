// The executable's directory, from the module's own file name.
#include <windows.h>

#include <string>

#include "platform/executable.h"
#include "platform/report.h"

namespace pindrel {
namespace {

std::wstring LookUpExecutableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      Report("cannot find the program's own directory: error " + std::to_string(GetLastError()));
      return {};
    }
    if (n < path.size()) {  // else it was cut: try larger, up to the longest path Windows has
      path.resize(n);
      break;
    }
    if (path.size() >= 32768) {
      Report("cannot find the program's own directory: its path is longer than Windows allows");
      return {};
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  path.resize(slash == std::wstring::npos ? 0 : slash);
  return path;
}

}  // namespace

std::wstring ExecutableDirectory() {
  static const std::wstring directory = LookUpExecutableDirectory();
  return directory;
}

}  // namespace pindrel
