// Paths as the system resolves them.
#pragma once

#include <string>

namespace pindrel {

/// `path` as an absolute path: a relative one taken from the current directory, with nothing
/// else resolved; as it is when the current directory cannot be told.
std::wstring AbsolutePath(const std::wstring& path);

}  // namespace pindrel
