// Path conventions on Windows.
#include <windows.h>

#include "platform/paths.h"
#include "platform/platform.h"

namespace pindrel {

const wchar_t kPathSeparator = L'\\';

std::wstring AbsolutePath(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

}  // namespace pindrel
