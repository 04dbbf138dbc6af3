// Path conventions on Windows.
#include <windows.h>

#include "platform/paths.h"
#include "platform/platform.h"

namespace pindrel {

// Handles paths with either slash as separator, leaving the resolving of relative ones to the
// system.
const wchar_t kPathSeparator = L'\\';

std::wstring AbsolutePath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  // The first call's size counts the closing NUL, the second's length does not. A length that
  // reaches the size means the result no longer fits, so the path is returned unchanged.
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

bool IsAbsolutePath(const std::wstring& path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  // "C:\a" passes, but "C:a" does not: it depends on that drive's current directory.
  return (!path.empty() && separator(path[0])) ||
         (path.size() > 2 && path[1] == L':' && separator(path[2]));
}

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring HomeFolder() { return L""; }

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t last = path.find_last_of(L"\\/");
  if (last == std::wstring::npos) return L"";
  // A drive's root keeps its separator: C:\ itself.
  return path.substr(0, last == 2 && path[1] == L':' ? 3 : last);
}

}  // namespace pindrel
