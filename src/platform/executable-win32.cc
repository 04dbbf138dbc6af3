// The executable's directory, from the module's own file name, links followed.
#include <windows.h>

#include <string>

#include "platform/executable.h"
#include "platform/report.h"

namespace pindrel {
namespace {

// The file that `path` names, symbolic links and junctions followed (a start through winget's
// Links folder or a link made with mklink is the program's own file's); `path` itself when the
// system cannot tell.
std::wstring RealPath(const std::wstring& path) {
  const HANDLE file =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  std::wstring real(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(file, real.data(), static_cast<DWORD>(real.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (n >= real.size()) {
    real.resize(n);
    n = GetFinalPathNameByHandleW(file, real.data(), static_cast<DWORD>(real.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  }
  CloseHandle(file);
  if (n == 0 || n >= real.size()) return path;
  real.resize(n);
  // "\\?\C:\..." and "\\?\UNC\server\...": the path as every other call takes it, when it
  // is short enough for them.
  if (real.size() >= MAX_PATH + 4) return real;
  if (real.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + real.substr(8);
  if (real.starts_with(L"\\\\?\\")) return real.substr(4);
  return real;
}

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
  path = RealPath(path);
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
